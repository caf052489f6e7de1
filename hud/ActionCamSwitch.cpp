#include "hud/ActionCamSwitch.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "hud/ActionCamera.h"
#include "hud/ActionCamera2.h"
#include "packs/SmoothFollow.h"
#include "packs/SmoothLookAt.h"

namespace game {

namespace {
template <class T> void enable(engine::SceneObject& o, bool on) {
    if (T* c = o.getComponent<T>()) c->setEnabled(on);
}
} // namespace

void ActionCamSwitch::onEnable() {
    const int r = random().range(0, 4); // 0 to 3: even odds for the two cameras
    if (r == 2 || r == 3) {
        enable<ActionCamera2>(object(), true);
        enable<packs::SmoothLookAt>(object(), true);
    } else {
        enable<ActionCamera>(object(), true);
        enable<packs::SmoothFollow>(object(), true);
    }
}

void ActionCamSwitch::onDisable() {
    // All four start disabled next time, so the chosen camera's switch-on runs afresh.
    enable<ActionCamera>(object(), false);
    enable<packs::SmoothFollow>(object(), false);
    enable<ActionCamera2>(object(), false);
    enable<packs::SmoothLookAt>(object(), false);
}

ENGINE_COMPONENT(ActionCamSwitch) {
    t.about("picks one of the two action cameras at random each time the action-camera object comes on");
}

} // namespace game
