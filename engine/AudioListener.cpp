#include "engine/AudioListener.h"

#include "engine/Audio.h"
#include "engine/ComponentType.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

namespace engine {

void AudioListener::report() { engine().audio().setListener(transform().position(), transform().rotation()); }

// Another listener still enabled reports itself again after the next late work.
void AudioListener::onDisable() { engine().audio().resetListener(); }

ENGINE_COMPONENT(AudioListener) {}

} // namespace engine
