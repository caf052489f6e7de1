#include "flow/AutoFire.h"

#include "common/PrefKeys.h"
#include "common/RocketLaunch.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace game {

// Guns count from 1, so gun 3 is models[2]; a number outside 1 to 4 gives null, which callers must
// test unless they stay in range.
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
    // The timer finds its method by this string, so it must match the operation name registered
    // below.
    callRepeating("AutoFiring", 1, float(period));
}

void AutoFire::ChangeGuns(int x) {
    for (int gun = 1; gun <= 4; ++gun)
        if (model(gun)->exists()) (*model(gun))->setActive(false);
    // A number outside 1 to 4 leaves all the models hidden and makes AutoFiring return early.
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
    t.about("the gun store's showcase: shows the chosen gun and fires its rockets into the scene every few "
            "seconds");
    ENGINE_FIELD(t).atLeast(0).unit("s").about("game time of the last showcase shot");
    ENGINE_FIELD(FirePosGun1).about("gun 1's launch points, in firing order");
    ENGINE_FIELD(FirePosGun2).about("gun 2's launch points, in firing order");
    ENGINE_FIELD(FirePosGun3).about("gun 3's launch points, in firing order");
    ENGINE_FIELD(FirePosGun4).about("gun 4's launch points, in firing order");
    ENGINE_FIELD(Gun1).about("the model of gun 1");
    ENGINE_FIELD(Gun2).about("the model of gun 2");
    ENGINE_FIELD(Gun3).about("the model of gun 3");
    ENGINE_FIELD(Gun4).about("the model of gun 4");
    ENGINE_FIELD(Rocket).about("the showcase rocket; must carry a rigid body");
    ENGINE_FIELD(ActiveGunNumber).about("the gun shown, 1 to 4");
    ENGINE_FIELD(Power).atLeast(0).unit("N").about("launch force of the showcase's rockets");
    t.op("ChangeGuns", &AutoFire::ChangeGuns);
    t.op("AutoFiring", &AutoFire::AutoFiring);
}

} // namespace game
