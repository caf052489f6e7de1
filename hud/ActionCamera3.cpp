#include "hud/ActionCamera3.h"

#include "engine/core/ComponentType.h"
#include "engine/core/World.h"
#include "hud/ActionCameraCommon.h"

namespace game {

void ActionCamera3::onEnable() {
    engine().clock().setScale(0.5f);
    chk = false;
    Trgt = world().findWithTag(rocketInnerTag());
    if (engine::SceneObject* inner = Trgt.get()) {
        // Starts 5 units off and settles to the per-frame offset on the next frame.
        transform().setLocalPosition(inner->transform().position() + engine::Vec3{0, 0, 5});
        // Set once: the offsets lie on the +z side, so a half turn about y faces the part.
        transform().setRotation(engine::Quat::euler(0, 180, 0));
    }
}

void ActionCamera3::onFrame() {
    scheduleSwitchOffOnceTargetIsGone(*this, Trgt, chk);
    if (engine::SceneObject* inner = Trgt.get())
        transform().setLocalPosition(inner->transform().position() + engine::Vec3{0, 0.5f, 2});
}

void ActionCamera3::Deactive() {
    deactivateActionCamera(*this);
}

ENGINE_COMPONENT(ActionCamera3) {
    t.about("follows the rocket's inner part from a fixed offset in slow motion, looking back at it");
    ENGINE_FIELD(Trgt).about("the rocket part tagged \"RocketInner\" being followed");
    ENGINE_FIELD(chk).about("the switch-off has been scheduled for this launch");
    t.op("Deactive", &ActionCamera3::Deactive);
}

} // namespace game
