#include "app/SampleComponents.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace app {

void Spinner::onFrame() {
    transform().rotate(engine::Vec3::up(), degreesPerSecond * clock().delta());
}

void Spinner::reverse() {
    degreesPerSecond = -degreesPerSecond;
    ++reversals;
}

void Blinker::onStart() {
    startRoutine("blink");
}

engine::Routine Blinker::blink() {
    for (;;) {
        co_await engine::waitSeconds(period);
        if (engine::SceneObject* o = target.get()) {
            o->setActive(!o->activeSelf());
            ++flips;
        }
    }
}

ENGINE_COMPONENT(Spinner) {
    ENGINE_FIELD(degreesPerSecond).unit("degrees per second");
    ENGINE_FIELD(reversals);
    t.op("reverse", &Spinner::reverse);
    t.op("setSpeed", &Spinner::setSpeed);
}

ENGINE_COMPONENT(Blinker) {
    ENGINE_FIELD(target);
    ENGINE_FIELD(period);
    ENGINE_FIELD(flips);
    t.routine("blink", &Blinker::blink);
}

} // namespace app
