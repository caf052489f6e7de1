/*
 * Fills one registry by handing it to each engine folder's registration call in turn; a new
 * folder's components reach every engine once its call is added here.
 */
#include "engine/core/EngineComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void registerEngineComponents(ComponentRegistry& registry) {
    registerPhysicsComponents(registry);
    registerRenderComponents(registry);
    registerUiComponents(registry);
    registerAudioComponents(registry);
    registerNavigationComponents(registry);
}

} // namespace engine
