#include "targets/TargetsComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerTargetsComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, EnemyTurretAI);
    ENGINE_REGISTER(registry, ExplosionEffect);
    ENGINE_REGISTER(registry, JF17Thunder);
    ENGINE_REGISTER(registry, Turretfire);
    ENGINE_REGISTER(registry, destroyplan);
    ENGINE_REGISTER(registry, extras);
    ENGINE_REGISTER(registry, patrolBehaviour);
    ENGINE_REGISTER(registry, returnheli);
    ENGINE_REGISTER(registry, scene2extra);
}

} // namespace game
