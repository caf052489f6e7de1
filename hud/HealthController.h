#pragma once
// The player's gun health as ten pips that empty one by one as the gun loses health.
// Pips only ever empty: regenerated health does not refill them.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiImage;
}

namespace game {

class HealthController : public engine::Component {
public:
    engine::Ref<engine::UiImage> I1, I2, I3, I4, I5, I6, I7, I8, I9, I10;
    engine::SpriteRef Empty;
    engine::ObjectRef Gun;
    float TotalHealth = 0; // the gun's health at start: the 100 % mark

    void onStart() override;
    void onFrame() override;
    void back();

    // How many pips (from I10 down) are empty at `percent` of the start health.
    static int pipsEmptiedAt(float percent);

private:
    void empty(int count);
};

} // namespace game
