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
        for (auto* r : {&AdvancedControl, &advancedFirebutton, &advancedChangeButton, &MouseClickControler})
            activate(*r);
    }
}

void ControlSwitch::onFrame() {
    if (input().keyDown(engine::Key::Escape)) engine().scenes().load(0);
}

ENGINE_COMPONENT(ControlSwitch) {
    ENGINE_FIELD(SimpleControl);
    ENGINE_FIELD(simpleFireButton);
    ENGINE_FIELD(simpleSlider);
    ENGINE_FIELD(AdvancedControl);
    ENGINE_FIELD(advancedFirebutton);
    ENGINE_FIELD(advancedChangeButton);
    ENGINE_FIELD(MouseClickControler);
}

} // namespace game
