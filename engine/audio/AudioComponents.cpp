/*
 * Adds the listener and source component types to the registry the caller passes in.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/core/ComponentType.h"

namespace engine {

void registerAudioComponents(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, AudioListener);
    ENGINE_REGISTER(registry, AudioSource);
}

} // namespace engine
