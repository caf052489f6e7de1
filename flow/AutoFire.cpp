#include "flow/AutoFire.h"

#include "artillery/RocketLaunch.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "flow/PrefKeys.h"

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
    const std::vector<engine::TransformRef>* points[] = {&FirePosGun1, &FirePosGun2, &FirePosGun3, &FirePosGun4};
    if (ActiveGunNumber < 1 || ActiveGunNumber > 4) return;
    for (const engine::TransformRef& at : *points[ActiveGunNumber - 1]) {
        if (!at) continue;
        launchRocket(world(), Rocket, *at, Power);
        t = clock().now();
    }
}

ENGINE_COMPONENT(AutoFire) {
    t.field("t", &AutoFire::t);
    t.field("FirePosGun1", &AutoFire::FirePosGun1);
    t.field("FirePosGun2", &AutoFire::FirePosGun2);
    t.field("FirePosGun3", &AutoFire::FirePosGun3);
    t.field("FirePosGun4", &AutoFire::FirePosGun4);
    t.field("Gun1", &AutoFire::Gun1);
    t.field("Gun2", &AutoFire::Gun2);
    t.field("Gun3", &AutoFire::Gun3);
    t.field("Gun4", &AutoFire::Gun4);
    t.field("Rocket", &AutoFire::Rocket);
    t.field("ActiveGunNumber", &AutoFire::ActiveGunNumber);
    t.field("Power", &AutoFire::Power);
    t.op("ChangeGuns", &AutoFire::ChangeGuns);
    t.op("AutoFiring", &AutoFire::AutoFiring);
}

} // namespace game
