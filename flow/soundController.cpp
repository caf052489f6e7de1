#include "flow/soundController.h"

#include "flow/AudioSwitch.h"

#include "engine/core/ComponentType.h"

namespace game {

void soundController::onCreate() {
    obeySwitch(*this, prefs::kSound);
}

ENGINE_COMPONENT(soundController) {}

} // namespace game
