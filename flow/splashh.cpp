#include "flow/splashh.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"

namespace game {

void splashh::aaa() {
    engine().scenes().load("MainMenu");
}

ENGINE_COMPONENT(splashh) {
    t.about("the splash screen: opens the main menu after 4 seconds");
    t.op("aaa", &splashh::aaa);
}

} // namespace game
