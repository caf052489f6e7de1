#include "flow/splashh.h"

#include "engine/ComponentType.h"
#include "engine/Engine.h"
#include "engine/SceneManager.h"

namespace game {

void splashh::aaa() { engine().scenes().load("MainMenu"); }

ENGINE_COMPONENT(splashh) { t.op("aaa", &splashh::aaa); }

} // namespace game
