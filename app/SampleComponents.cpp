#include "app/SampleComponents.h"

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace app {

void Spinner::onFrame() { transform().rotate(engine::Vec3::up(), degreesPerSecond * clock().delta()); }

void Spinner::reverse() {
    degreesPerSecond = -degreesPerSecond;
    ++reversals;
}

void Blinker::onStart() { startRoutine("blink"); }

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
    t.field("degreesPerSecond", &Spinner::degreesPerSecond);
    t.field("reversals", &Spinner::reversals);
    t.op("reverse", &Spinner::reverse);
    t.op("setSpeed", &Spinner::setSpeed);
}

ENGINE_COMPONENT(Blinker) {
    t.field("target", &Blinker::target);
    t.field("period", &Blinker::period);
    t.field("flips", &Blinker::flips);
    t.routine("blink", &Blinker::blink);
}

} // namespace app
