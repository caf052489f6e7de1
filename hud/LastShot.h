#pragma once
// Aiming help: where the player's last hand-aimed rocket struck, as a marker in the world, and
// the power and heading it left with, beside the power slider. The marker goes when the next
// volley leaves and comes back where that one strikes; strikes of rockets the player did not
// aim (the gun's automatic mode) move nothing. It changes no rule of the game.
#include <cstdint>
#include <string>
#include <vector>

#include "common/RocketLaunch.h"
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class Fire;

class LastShot : public engine::Component, public ShotWatcher {
public:
    engine::TemplateRef Marker;        // copied once, at the first strike
    engine::Ref<engine::UiText> Label; // "Last: 9.0 / 12°": power in the slider's units
    engine::ObjectRef LabelBox;        // shown from the first launch on

    void onCreate() override;

    void volleyLaunched(engine::SceneObject& rocket, float force, const engine::Transform& at) override;
    void rocketLaunched(engine::SceneObject& rocket) override;
    void rocketStruck(const engine::SceneObject& rocket, const Strike& strike) override;

    // The marker copy (null before the first strike).
    engine::SceneObject* marker() const { return marker_.get(); }
    // Heading of a launch direction: degrees clockwise from the world's forward (+z), -180 to 180.
    static float headingOf(engine::Vec3 forward);
    static std::string labelFor(float power, float heading);
    // "<lead>9.0 / 12°", also the live readout's form.
    static void labelFor(const char* lead, float power, float heading, std::string& out);

private:
    engine::Vec3 groundUnder(engine::Vec3 strike);
    float powerOf(float force);

    engine::Ref<Fire> station_;
    engine::ObjectRef marker_;
    std::vector<engine::ObjectRef> volley_;
    std::uint64_t volleyFrame_ = 0;
};

} // namespace game
