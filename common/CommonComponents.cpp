#include "common/CommonComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerCommonComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, Fire);
    ENGINE_REGISTER(registry, TargetBunker);
}

} // namespace game
