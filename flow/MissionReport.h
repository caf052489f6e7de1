#pragma once
// What the mission-complete dialog says of the battle just won: shots (volleys, as the stars
// count them), hits, accuracy (rockets that struck an enemy for damage, of rockets fired),
// the game time it took and the cash earned since the mission began. The cash line follows
// the store while the dialog shows, so rewards paid at the win show too.
#include <cstdint>
#include <string>

#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class MissionStars;

class MissionReport : public engine::Component, public ShotWatcher {
public:
    engine::Ref<MissionStars> Stars; // counts the shots and the time
    engine::Ref<engine::UiText> Text;
    int Rockets = 0; // fired by the player's hand-aimed volleys
    int Hits = 0;    // of those and any other of the player's rockets, struck an enemy for damage

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void volleyLaunched(engine::SceneObject&, float, const engine::Transform&) override { ++Rockets; }
    void rocketLaunched(engine::SceneObject&) override { ++Rockets; }
    void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) override;

    static std::string textFor(int shots, int hits, int rockets, double seconds, int cash);
    static void textFor(int shots, int hits, int rockets, double seconds, int cash, std::string& out);

private:
    std::int32_t cashAtStart_ = 0, cashShown_ = -1;
};

} // namespace game
