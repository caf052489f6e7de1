#include "hud/shakerCS.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace game {

void shakerCS::onEnable() {
    _transform = &transform();
}

void shakerCS::Shake() {
    engine::Transform* t = _transform.get();
    if (!t) return; // never switched on: nothing to shake
    originPosition = t->localPosition();
    originRotation = t->localRotation();
    shake_intensity = shakeStrength;
    startRoutine("ShakeIt");
}

engine::Routine shakerCS::ShakeIt() {
    for (;;) {
        engine::Transform* t = _transform.get();
        if (!t) co_return;
        if (shake_intensity > 0) {
            t->setLocalPosition(originPosition + random().insideUnitSphere() * shake_intensity);
            const float s = shake_intensity;
            auto jitter = [&] { return random().range(-s, s) * 0.2f; };
            // Offsets on each component leave a quaternion of other than unit length; the
            // transform normalises it.
            engine::Quat q{originRotation.x + jitter(), originRotation.y + jitter(),
                           originRotation.z + jitter(), originRotation.w + jitter()};
            t->setLocalRotation(q);
            shake_intensity -= shakeDecay;
            co_await engine::waitFrame();
        } else {
            ShakingStopped();
            co_await engine::waitFrame();
            co_return;
        }
    }
}

void shakerCS::ShakingStopped() {
    if (engine::Transform* t = _transform.get()) {
        t->setLocalPosition(originPosition);
        t->setLocalRotation(originRotation);
    }
}

ENGINE_COMPONENT(shakerCS) {
    t.about("shakes its object in place when told to, dying away");
    ENGINE_FIELD(shakeStrength).about("how hard a shake starts, in world units");
    ENGINE_FIELD(shakeDecay).about("intensity lost each frame");
    ENGINE_FIELD(shake_intensity).about("the current intensity; it shakes while above 0");
    ENGINE_FIELD(originPosition).about("where it rests, captured as a shake starts");
    ENGINE_FIELD(originRotation).about("how it rests, captured as a shake starts");
    ENGINE_FIELD(_transform).about("the object's own transform");
    t.op("Shake", &shakerCS::Shake);
    t.routine("ShakeIt", &shakerCS::ShakeIt);
    t.op("ShakingStopped", &shakerCS::ShakingStopped);
}

} // namespace game
