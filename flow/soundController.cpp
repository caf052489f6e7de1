#include "flow/soundController.h"

#include "flow/AudioSwitch.h"

#include "engine/core/ComponentType.h"

namespace game {

void soundController::onCreate() {
    obeySwitch(*this, prefs::kSound);
}

ENGINE_COMPONENT(soundController) {
    t.about("makes its object's audio source obey the sound switch");
}

} // namespace game
