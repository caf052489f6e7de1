#include "artillery/ControlSwitch.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "flow/PrefKeys.h"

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
        for (auto* r : {&AdvancedControl, &advancedFirebutton, &advancedChangeButton, &MouseClickControler})
            activate(*r);
    }
}

void ControlSwitch::onFrame() {
    if (input().keyDown(engine::Key::Escape)) engine().scenes().load(0);
}

ENGINE_COMPONENT(ControlSwitch) {
    t.field("SimpleControl", &ControlSwitch::SimpleControl);
    t.field("simpleFireButton", &ControlSwitch::simpleFireButton);
    t.field("simpleSlider", &ControlSwitch::simpleSlider);
    t.field("AdvancedControl", &ControlSwitch::AdvancedControl);
    t.field("advancedFirebutton", &ControlSwitch::advancedFirebutton);
    t.field("advancedChangeButton", &ControlSwitch::advancedChangeButton);
    t.field("MouseClickControler", &ControlSwitch::MouseClickControler);
}

} // namespace game
