#include "engine/audio/AudioListener.h"

#include "engine/audio/Audio.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

void AudioListener::report() {
    engine().audio().setListener(transform().position(), transform().rotation());
}

// Another listener still enabled reports itself again after the next late work.
void AudioListener::onDisable() {
    engine().audio().resetListener();
}

ENGINE_COMPONENT(AudioListener) {
    t.about("where sounds are heard from, usually on the main camera");
}

} // namespace engine
