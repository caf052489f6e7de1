// What a player sees and hears of a shot: the damage and the pay floating where a rocket
// struck, a destroyed target's end and its smoking wreck, the cash in the HUD, the camera
// shaken by a near impact, the launch and the blast heard, a tap that speeds the flight up.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/TargetBunker.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "hud/HitFeedback.h"
#include "hud/LastShot.h"
#include "tests/support/MissionRig.h"

using namespace engine;

namespace {

class Feedback : public uitest::MissionRig {
public:
    void SetUp() override {
        MissionRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(open("rocketsScene1"));
    }
    void open(const char* mission) {
        ASSERT_NO_FATAL_FAILURE(load(mission));
        hits = at("HUD")->getComponent<game::HitFeedback>();
        shot = at("HUD")->getComponent<game::LastShot>();
        ASSERT_TRUE(hits && shot);
    }
    void fire() { tap("HUD/FireButton"); }
    // Fires and steps until the rocket has struck; where it struck.
    Vec3 fireAndStrike() {
        fire();
        EXPECT_TRUE(until([&] { return !e.world().findWithTag("Rocket"); }, 20));
        frame();
        return shot->marker() ? shot->marker()->transform().position() : Vec3{};
    }
    bool cameraOff() { return !active("ActionCam"); }
    // The texts floating now.
    std::set<std::string> floating() {
        std::set<std::string> out;
        for (const ObjectRef& f : hits->Floaters)
            if (SceneObject* o = f.get(); o && o->activeInHierarchy())
                out.insert(o->getComponentInChildren<UiText>()->text);
        return out;
    }
    std::string cash() { return at("HUD/Cash/Amount")->getComponent<UiText>()->text; }

    game::HitFeedback* hits = nullptr;
    game::LastShot* shot = nullptr;
};

TEST_F(Feedback, AHitShowsItsDamageAndPayWhereItStruckAndADestroyedTargetSmokes) {
    EXPECT_EQ(cash(), "0");
    const Vec3 ground = fireAndStrike();
    EXPECT_TRUE(floating().empty()) << "a miss on open ground says nothing";
    ASSERT_TRUE(until([&] { return cameraOff(); }, 6));

    // A bunker with one rocket's health where that rocket came down; the same shot again.
    SceneObject* bunker = at("TargetBunker");
    ASSERT_TRUE(bunker);
    bunker->transform().setPosition({ground.x, 0, ground.z});
    auto* health = bunker->getComponent<game::TargetBunker>();
    health->BunkerHealth = health->BunkerHealthMAX = 50;
    const ObjectRef target = bunker->ref();
    fire();
    ASSERT_TRUE(until([&] { return !floating().empty(); }, 20));
    EXPECT_EQ(floating(), (std::set<std::string>{"DESTROYED", "+100"}));
    frame();
    EXPECT_EQ(cash(), "100") << "the HUD shows the pay at once";
    // The last-shot flag stands on the ground under the strike, not in the air over the bunker's roof.
    ASSERT_TRUE(shot->marker());
    EXPECT_LT(shot->marker()->transform().position().y, 0.2f);
    EXPECT_LT(distance(shot->marker()->transform().position(), ground), 4.0f);

    // The texts sit over the strike as the camera in use sees it.
    Camera* cam = at("ActionCam")->getComponent<Camera>();
    ASSERT_TRUE(active("ActionCam"));
    const Vec3 p = cam->worldToScreenPoint(ground);
    std::vector<Rect> lines;
    for (const ObjectRef& f : hits->Floaters) {
        SceneObject* o = f.get();
        if (!o->activeInHierarchy()) continue;
        const Rect r = *UiSystem::screenRectOf(e.world(), *o, e.screenSize());
        for (const Rect& other : lines)
            EXPECT_TRUE(r.y >= other.y + other.height || other.y >= r.y + r.height)
                << "stacked, not piled up";
        lines.push_back(r);
        EXPECT_NEAR(r.x + r.width / 2, p.x, 0.05f * e.screenSize().x) << o->name();
        EXPECT_LT(r.y, p.y + 0.3f * e.screenSize().y) << "near the point";
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(std::max(lines[0].y, lines[1].y), p.y) << "the top line over the point";

    // The target is gone in a shower of debris; its wreck stays in the world and smokes.
    EXPECT_FALSE(target.exists());
    SceneObject* debris = e.world().findByPath("BigExplosion/Debris");
    ASSERT_TRUE(debris);
    EXPECT_GT(debris->getComponent<ParticleEmitter>()->count(), 10);
    SceneObject* wreck = e.world().findByPath("Wreck");
    ASSERT_TRUE(wreck && wreck->activeInHierarchy());
    seconds(2);
    std::vector<ParticleEmitter*> smoke;
    wreck->getComponentsInChildren(smoke);
    ASSERT_FALSE(smoke.empty());
    EXPECT_GT(smoke[0]->count(), 0);
    EXPECT_TRUE(floating().empty()) << "the texts are gone after their short life";
}

// An enemy turret the player destroys ends as the other targets do: the floating "DESTROYED",
// the blast heard and a shower of debris.
TEST_F(Feedback, ADestroyedTurretEndsInABlastHeardAndDebrisSeen) {
    AudioSystem& audio = e.audio();
    auto heard = [&](const char* clip) {
        const auto& s = audio.recentSounds();
        return std::any_of(s.begin(), s.end(),
                           [&](const SoundPlay& p) { return p.clip.name == clip && p.audible; });
    };
    const std::pair<const char*, const char*> turrets[] = {
        {"rocketsScene1", "Gun Turret/EnemyTurret"},
        {"rocketsScene2", "Rocket Turret/EnemyTurret"},
    };
    for (auto& [scene, path] : turrets) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(open(scene));
        const Vec3 ground = fireAndStrike();
        ASSERT_TRUE(until([&] { return cameraOff(); }, 6));
        SceneObject* turret = at(path);
        ASSERT_TRUE(turret);
        turret->transform().setPosition({ground.x, 0, ground.z});
        turret->getComponent<game::TargetBunker>()->BunkerHealth = 1;
        const ObjectRef target = turret->ref();
        audio.clearRecentSounds();
        fire();
        ASSERT_TRUE(until([&] { return !target.exists(); }, 20));
        EXPECT_TRUE(floating().count("DESTROYED"));
        EXPECT_TRUE(heard("sounds/explosion2.wav") || heard("sounds/explosion5.wav"));
        SceneObject* debris = e.world().findByPath("BigExplosion/Debris");
        ASSERT_TRUE(debris);
        EXPECT_GT(debris->getComponent<ParticleEmitter>()->count(), 10);
    }
}

TEST(HitFeedbackLines, WhatEachStrikeSays) {
    struct Case {
        game::Strike strike;
        std::vector<std::string> lines;
    } cases[] = {
        {{}, {}},                                              // open ground
        {{.damage = 25}, {"HIT -25"}},                         // scenery that takes damage, no pay
        {{.cash = 100}, {"+100"}},                             // a named target already at 0
        {{.damage = 49.6f, .cash = 100}, {"HIT -50", "+100"}}, // rounded as the player reads it
        {{.damage = 4, .cash = 100, .destroyed = true}, {"DESTROYED", "+100"}}, // not "HIT -4"
    };
    for (const Case& c : cases) EXPECT_EQ(game::HitFeedback::linesFor(c.strike), c.lines);
}

TEST_F(Feedback, ANearImpactShakesTheCameraALittleAndPutsItBack) {
    Transform& cam = at("PlayerGun/First Person Controls/Main Camera")->transform();
    const Vec3 rest = cam.localPosition();
    auto shaken = [&] { return distance(cam.localPosition(), rest) > 1e-4f; };
    // A far strike moves nothing.
    game::announceStrike(e.world(), *at("PlayerGun"), {.point = cam.position() + Vec3{0, 0, 80}});
    frame();
    EXPECT_FALSE(shaken());
    // A hit on the gun (an enemy shell) shakes it, a little, and the camera comes back exactly.
    at("PlayerGun")->sendMessage("Damage", 10.0f);
    frame();
    EXPECT_TRUE(shaken());
    float most = 0;
    for (int i = 0; i < 60; ++i) {
        most = std::max(most, distance(cam.localPosition(), rest));
        frame();
    }
    EXPECT_LT(most, 0.3f);
    EXPECT_FALSE(shaken());
    // So does a strike close by.
    game::announceStrike(e.world(), *at("PlayerGun"), {.point = cam.position() + Vec3{4, -3, 10}});
    frame();
    EXPECT_TRUE(shaken());
}

TEST_F(Feedback, LaunchesAndBlastsAreHeardAndEachSceneHasItsMusic) {
    AudioSystem& audio = e.audio();
    auto heard = [&](const char* clip) {
        const auto& s = audio.recentSounds();
        return std::any_of(s.begin(), s.end(),
                           [&](const SoundPlay& p) { return p.clip.name == clip && p.audible; });
    };
    AudioSource* music = at("Music")->getComponent<AudioSource>();
    EXPECT_TRUE(music->isPlaying() && music->music);
    audio.clearRecentSounds();
    fire();
    EXPECT_TRUE(heard("sounds/launch.wav"));
    ASSERT_TRUE(until(
        [&] {
            return heard("sounds/explosion1.wav") || heard("sounds/explosion3.wav") ||
                   heard("sounds/explosion4.wav");
        },
        20));

    // The menus between the missions have theirs.
    for (const char* menu : {"StoreController", "Levels"}) {
        ASSERT_NO_FATAL_FAILURE(load(menu));
        EXPECT_TRUE(at("Music")->getComponent<AudioSource>()->isPlaying()) << menu;
    }

    // Switched off, the music and the sounds stay off.
    e.prefs().setInt("music", 0);
    e.prefs().setInt("sound", 0);
    ASSERT_NO_FATAL_FAILURE(load("rocketsScene1"));
    EXPECT_FALSE(at("Music")->getComponent<AudioSource>()->isPlaying());
    audio.clearRecentSounds();
    fire();
    EXPECT_FALSE(heard("sounds/launch.wav"));
}

TEST_F(Feedback, ATapDuringTheSlowMotionFlightSpeedsItUp) {
    auto flight = [&](bool tapIt) {
        fire();
        EXPECT_TRUE(active("ActionCam"));
        EXPECT_FLOAT_EQ(e.clock().scale(), 0.5f) << "the press that fired is no tap on the flight";
        int frames = 0;
        if (tapIt) {
            frame();
            tapScreen({640, 330});
            EXPECT_GT(e.clock().scale(), 1) << "sped up";
            frames = 3;
        }
        while (active("ActionCam") && frames < 2000) {
            frame();
            ++frames;
        }
        EXPECT_EQ(e.clock().scale(), 1) << "the camera's switch-off sets normal time again";
        return frames;
    };
    const int slow = flight(false);
    seconds(1);
    const int fast = flight(true);
    EXPECT_LT(fast * 4, slow) << slow << " frames slow, " << fast << " sped up";
    // Tapped in normal play, or while paused, nothing changes speed.
    tapScreen({640, 330});
    EXPECT_EQ(e.clock().scale(), 1);
}

// The pause button and the back key in slow motion do what the flow does with them there
// (nothing, and leaving through the boot scene): neither is a tap on the flight.
TEST_F(Feedback, ThePauseButtonAndTheBackKeyDoNotSpeedTheFlightUp) {
    fire();
    frame();
    tap("HUD/TopBar/PauseButton");
    EXPECT_FLOAT_EQ(e.clock().scale(), 0.5f);
    EXPECT_FALSE(active("controller/PauseMenu"));
    FrameInput back;
    back.keysDown.push_back(Key::Escape);
    frame(std::move(back));
    EXPECT_FLOAT_EQ(e.clock().scale(), 0.5f);
    EXPECT_FALSE(active("controller/PauseMenu"));
}

} // namespace
