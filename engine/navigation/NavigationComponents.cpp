/*
 * Enters the navigation component classes in the registry it is given, one macro line a class.
 */
#include "engine/navigation/NavigationComponents.h"

#include "engine/core/ComponentType.h"

namespace engine {

void registerNavigationComponents(ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, NavAgent);
    ENGINE_REGISTER(registry, NavBounds);
    ENGINE_REGISTER(registry, NavObstacle);
}

} // namespace engine
