#pragma once
// Stars for a won mission, one to three: one for the win, one for winning in at most Par
// shots, one for keeping at least half the gun's armour. The best of each mission is kept in
// the preferences store (never lowered) and the stars just won show in the mission-complete
// dialog. A lost mission (the gun destroyed first) wins none.
//
// A win pays beside the 100 a hit: FirstWinReward the first time the mission is won, and
// StarReward for each star above the mission's best so far, so winning again pays only for
// doing better.
//
// It keeps the run's score card too (shots, game time, armour kept, stars), the one result the
// end screens show and a shared link carries.
#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Sharing.h"

namespace game {

class StarRow;
class TargetBunker;

class MissionStars : public engine::Component, public ShotWatcher {
public:
    int Mission = 1;
    int Par = 10;                  // shots (volleys) for the shots star
    engine::Ref<TargetBunker> Gun; // the player's gun
    engine::Ref<StarRow> Row;      // in the mission-complete dialog
    int Shots = 0;                 // shots fired in this mission, by any control
    int FirstWinReward = 0;        // cash for the mission's first win
    int StarReward = 0;            // cash for each star above the best so far
    int Earned = 0;                // cash the win paid (0 before)

    void onStart() override;
    void onFrame() override;

    void shotFired() override { ++Shots; }
    void volleyLaunched(engine::SceneObject&, float, const engine::Transform&) override {}
    void rocketLaunched(engine::SceneObject&) override {}
    void rocketStruck(const engine::SceneObject&, const Strike&) override {}

    // `armour` is the share of the gun's full health left, 0 to 1.
    static int starsFor(int shots, int par, float armour);
    // Stars of this run once the mission is won (0 before).
    int won() const { return won_; }
    // The run's result: once the mission has ended (won or lost) as it stood at the end, before
    // that as it stands.
    engine::ScoreCard card() const;
    // Game time since the mission began, stopped at its end.
    double seconds() const;
    bool ended() const { return endedAt_ >= 0; }

private:
    void end();
    float armour() const; // the share of the gun's full health left, 0 to 1

    float fullArmour_ = 0;
    int bestBefore_ = 0;
    int won_ = 0;
    bool done_ = false;
    double startedAt_ = 0, endedAt_ = -1;
    int armourAtEnd_ = 0;
};

} // namespace game
