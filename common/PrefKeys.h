#pragma once
// Every preference the game keeps, in one place: its spelling on disk and the value a read falls back to.
// Keys are case-sensitive and shared with saves from earlier releases, so never respell one.
#include <cstdint>
#include <string_view>

#include "engine/prefs/Preferences.h"

namespace game::prefs {

// Read and written through a component's store: prefs().read(prefs::kCash).
using Key = engine::PrefKey;

inline constexpr Key kCash{"cash", 0};           // player's money
inline constexpr Key kGunNumber{"gunnumber", 1}; // gun in use, 1-4
inline constexpr Key kGp2{"gp2", 0};             // gun 2 owned: 1 yes, 0 no
inline constexpr Key kGp3{"gp3", 0};             // gun 3 owned: 1 yes, 0 no
inline constexpr Key kGp4{"gp4", 0};             // gun 4 owned: 1 yes, 0 no

// Highest unlocked mission, 1-4. Its readers disagree on the default, so each gets its own:
inline constexpr std::string_view kUnlockedMissions = "Unlockedmissions";
inline constexpr Key kUnlockedMissionsForButtons{kUnlockedMissions, 1};    // mission-select buttons
inline constexpr Key kUnlockedMissionsForLoadGate{kUnlockedMissions, 0};   // mission-select load gate
inline constexpr Key kUnlockedMissionsForCompletion{kUnlockedMissions, 0}; // all-missions-done check

inline constexpr Key kSound{"sound", 1};     // sound effects: 1 on, 0 off
inline constexpr Key kMusic{"music", 1};     // music: 1 on, 0 off
inline constexpr Key kControl{"control", 1}; // control scheme: 1 simple, anything else advanced

// Player settings of this release, applied to the engine at every start and on every change.
inline constexpr Key kSoundVolume{"soundVolume", 100}; // sound-effects level, 0-100, under "sound"
inline constexpr Key kMusicVolume{"musicVolume", 100}; // music level, 0-100, under "music"
inline constexpr Key kGraphics{"graphics", 2};         // graphics preset: 0 low, 1 medium, 2 high
inline constexpr Key kFrameCap{"frameCap", 60};        // frames a second at most: 30 or 60
inline constexpr Key kAimArc{"aimArc", 0}; // a mission draws the rocket's flight as dots: 1 on, 0 off
// A mission marks where the patrol aimed at will be when the rocket lands: 1 on, 0 off, and
// when absent as the mission says (on in the first two).
inline constexpr Key kLeadAid{"leadAid", -1};

// Progress of this release: the best stars won in each mission (0 none yet, 1-3), and the
// guided first shot of mission 1, shown until the player's first hit (1 once done).
inline constexpr Key kStars1{"stars1", 0};
inline constexpr Key kStars2{"stars2", 0};
inline constexpr Key kStars3{"stars3", 0};
inline constexpr Key kStars4{"stars4", 0};
inline constexpr const Key* kStars[4] = {&kStars1, &kStars2, &kStars3, &kStars4};
inline constexpr Key kFirstShotGuided{"firstShotGuided", 0};
inline constexpr Key kRadarHintSeen{"radarHintSeen", 0}; // the radar has said how to leave it: 1

// The day's mission (flow/DailyMission): the day being played (yyyymmdd while a mission is
// played as the day's, else 0), and the day's best won result: its day (yyyymmdd), shots, game
// time in whole seconds, armour kept (%) and stars.
inline constexpr Key kDailyRun{"dailyRun", 0};
inline constexpr Key kDailyDay{"dailyDay", 0};
inline constexpr Key kDailyShots{"dailyShots", 0};
inline constexpr Key kDailySeconds{"dailySeconds", 0};
inline constexpr Key kDailyArmour{"dailyArmour", 0};
inline constexpr Key kDailyStars{"dailyStars", 0};

// Live commands from the turn buttons to the turret (1, 0 or -1), passed through the store;
// read plainly, so 0 when absent.
inline constexpr Key kLeftRight{"leftright", 0}; // turn
inline constexpr Key kUpDown{"updown", 0};       // elevation

// Every key above once: the store makes room for them at start, so a first write in play
// (a new player's first cash, first stars) takes nothing from the heap.
inline constexpr const Key* kAll[] = {&kCash,          &kGunNumber,
                                      &kGp2,           &kGp3,
                                      &kGp4,           &kUnlockedMissionsForButtons,
                                      &kSound,         &kMusic,
                                      &kControl,       &kSoundVolume,
                                      &kMusicVolume,   &kGraphics,
                                      &kFrameCap,      &kAimArc,
                                      &kLeadAid,       &kStars1,
                                      &kStars2,        &kStars3,
                                      &kStars4,        &kFirstShotGuided,
                                      &kRadarHintSeen, &kLeftRight,
                                      &kUpDown,        &kDailyRun,
                                      &kDailyDay,      &kDailyShots,
                                      &kDailySeconds,  &kDailyArmour,
                                      &kDailyStars};

} // namespace game::prefs
