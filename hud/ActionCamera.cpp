#include "hud/ActionCamera.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "hud/ActionCameraCommon.h"
#include "packs/SmoothFollow.h"

namespace game {

void ActionCamera::onEnable() {
    engine().clock().setScale(0.5f);
    chk = false;
    Trgt = world().findWithTag(rocketTag());
    if (engine::SceneObject* rocket = Trgt.get())
        if (auto* follow = object().getComponent<packs::SmoothFollow>())
            follow->target = &rocket->transform();
}

void ActionCamera::onFrame() {
    scheduleSwitchOffOnceTargetIsGone(*this, Trgt, chk);
}

void ActionCamera::Deactive() {
    deactivateActionCamera(*this);
}

ENGINE_COMPONENT(ActionCamera) {
    t.about("the chase camera: follows the flying rocket in slow motion and hands back a second after it is "
            "gone");
    ENGINE_FIELD(Trgt).about("the rocket being watched");
    ENGINE_FIELD(chk).about("the switch-off has been scheduled for this launch");
    t.op("Deactive", &ActionCamera::Deactive);
}

} // namespace game
