#include "artillery/ControlSwitch.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"

namespace game {

namespace {
void activate(const engine::ObjectRef& r) {
    if (engine::SceneObject* o = r.get()) o->setActive(true);
}
} // namespace

void ControlSwitch::onCreate() {
    // Nothing is deactivated: the scene starts with both schemes hidden.
    if (prefs().read(prefs::kControl) == 1) {
        for (auto* r : {&SimpleControl, &simpleFireButton, &simpleSlider}) activate(*r);
    } else {
        // Any stored value other than 1 ends up here, so the advanced scheme is also the fallback.
        for (auto* r : {&AdvancedControl, &advancedFirebutton, &advancedChangeButton, &MouseClickControler})
            activate(*r);
    }
}

void ControlSwitch::onFrame() {
    if (input().keyDown(engine::Key::Escape)) engine().scenes().load(0);
}

ENGINE_COMPONENT(ControlSwitch) {
    t.about("shows the simple or the advanced control scheme, as the \"control\" preference says; the back "
            "key leaves the mission");
    ENGINE_FIELD(SimpleControl).about("the simple scheme's controls, shown when \"control\" is 1 or absent");
    ENGINE_FIELD(simpleFireButton).about("the simple scheme's fire button");
    ENGINE_FIELD(simpleSlider).about("the simple scheme's power slider");
    ENGINE_FIELD(AdvancedControl)
        .about("the advanced (turret) scheme's controls, shown for any other \"control\"");
    ENGINE_FIELD(advancedFirebutton).about("the advanced scheme's fire button");
    ENGINE_FIELD(advancedChangeButton).about("the advanced scheme's guidance button");
    ENGINE_FIELD(MouseClickControler)
        .about("the turret pack's click-to-target controller of the advanced scheme");
}

} // namespace game
