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
        // Resolved again after each wait, since the target may have gone meanwhile; then nothing
        // is flipped or counted, but the routine goes on.
        if (engine::SceneObject* o = target.get()) {
            o->setActive(!o->activeSelf());
            ++flips;
        }
    }
}

ENGINE_COMPONENT(Spinner) {
    t.about("the check scene's spinner: turns its object about the vertical axis; a message or a button "
            "reverses it");
    ENGINE_FIELD(degreesPerSecond)
        .unit("degrees per second")
        .about("turning speed; negative turns the other way");
    ENGINE_FIELD(reversals).about("how many times it has been reversed");
    t.op("reverse", &Spinner::reverse);
    t.op("setSpeed", &Spinner::setSpeed);
}

ENGINE_COMPONENT(Blinker) {
    t.about("the check scene's blinker: shows and hides a target every period and counts the flips");
    ENGINE_FIELD(target).about("the object it shows and hides");
    ENGINE_FIELD(period).about("game time between two flips");
    ENGINE_FIELD(flips).about("how many times it has flipped");
    t.routine("blink", &Blinker::blink);
}

} // namespace app
