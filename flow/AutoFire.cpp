#include "flow/AutoFire.h"

#include "common/PrefKeys.h"
#include "common/RocketLaunch.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace game {

engine::ObjectRef* AutoFire::model(int gun) {
    engine::ObjectRef* models[] = {&Gun1, &Gun2, &Gun3, &Gun4};
    return gun >= 1 && gun <= 4 ? models[gun - 1] : nullptr;
}

void AutoFire::onStart() {
    ActiveGunNumber = prefs().read(prefs::kGunNumber);
    if (engine::ObjectRef* m = model(ActiveGunNumber))
        if (m->exists()) (*m)->setActive(true);
    // The interval is drawn once, 6 to 9 whole seconds, and never changes.
    const int period = random().range(6, 10);
    callRepeating("AutoFiring", 1, float(period));
}

void AutoFire::ChangeGuns(int x) {
    for (int gun = 1; gun <= 4; ++gun)
        if (model(gun)->exists()) (*model(gun))->setActive(false);
    ActiveGunNumber = x;
    if (engine::ObjectRef* m = model(x))
        if (m->exists()) (*m)->setActive(true);
}

void AutoFire::AutoFiring() {
    const std::vector<engine::TransformRef>* points[] = {&FirePosGun1, &FirePosGun2, &FirePosGun3,
                                                         &FirePosGun4};
    if (ActiveGunNumber < 1 || ActiveGunNumber > 4) return;
    for (const engine::TransformRef& at : *points[ActiveGunNumber - 1]) {
        if (!at) continue;
        launchRocket(world(), Rocket, *at, Power);
        t = clock().now();
    }
}

ENGINE_COMPONENT(AutoFire) {
    ENGINE_FIELD(t).atLeast(0).unit("s").about("game time of the last showcase shot");
    ENGINE_FIELD(FirePosGun1);
    ENGINE_FIELD(FirePosGun2);
    ENGINE_FIELD(FirePosGun3);
    ENGINE_FIELD(FirePosGun4);
    ENGINE_FIELD(Gun1);
    ENGINE_FIELD(Gun2);
    ENGINE_FIELD(Gun3);
    ENGINE_FIELD(Gun4);
    ENGINE_FIELD(Rocket);
    ENGINE_FIELD(ActiveGunNumber);
    ENGINE_FIELD(Power).atLeast(0).unit("N").about(
        "launch force of the showcase's rockets per unit of slider value");
    t.op("ChangeGuns", &AutoFire::ChangeGuns);
    t.op("AutoFiring", &AutoFire::AutoFiring);
}

} // namespace game
