#include "flow/soundController1.h"

#include "engine/core/ComponentType.h"
#include "flow/AudioSwitch.h"

namespace game {

void soundController1::onCreate() {
    obeySwitch(*this, prefs::kMusic);
}

ENGINE_COMPONENT(soundController1) {
    t.about("makes its object's audio source obey the music switch");
}

} // namespace game
