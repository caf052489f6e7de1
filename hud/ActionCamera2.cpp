#include "hud/ActionCamera2.h"

#include "common/Fire.h"
#include "engine/core/ComponentType.h"
#include "engine/core/World.h"
#include "hud/ActionCameraCommon.h"
#include "packs/SmoothLookAt.h"

namespace game {

void ActionCamera2::onEnable() {
    static const engine::TagId controller = engine::Tag::id("Controller");
    engine::SceneObject* station = world().findWithTag(controller);
    fir = station ? station->getComponent<Fire>() : nullptr;
    // The offset is along the world axes: a hit point of (100, 0, 50) puts the camera at (120, 10,
    // 70). Without a station the camera keeps its old place.
    if (Fire* f = fir.get()) transform().setPosition(f->RayHitPoint + engine::Vec3{20, 10, 20});
    engine().clock().setScale(0.5f);
    chk = false;
    Trgt = world().findWithTag(rocketTag());
    if (engine::SceneObject* rocket = Trgt.get())
        if (auto* look = object().getComponent<packs::SmoothLookAt>()) look->target = &rocket->transform();
}

void ActionCamera2::onFrame() {
    scheduleSwitchOffOnceTargetIsGone(*this, Trgt, chk);
}

void ActionCamera2::Deactive() {
    deactivateActionCamera(*this);
}

ENGINE_COMPONENT(ActionCamera2) {
    t.about("the fixed-viewpoint camera: placed near the aimed-at ground point, watches the rocket in slow "
            "motion");
    ENGINE_FIELD(Trgt).about("the rocket being watched");
    ENGINE_FIELD(chk).about("the switch-off has been scheduled for this launch");
    ENGINE_FIELD(fir).about("the fire control station whose ground point it is placed at");
    t.op("Deactive", &ActionCamera2::Deactive);
}

} // namespace game
