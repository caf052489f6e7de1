#include "targets/EnemyTurretAI.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "packs/weapons/RocketTurret.h"

namespace game {

void EnemyTurretAI::onStart() {
    auto* turret = object().getComponent<packs::RocketTurret>();
    engine::SceneObject* gun = world().findWithTag("Player");
    // Without a turret or a "Player" object no attack is ever scheduled from here.
    if (!turret || !gun) return;
    turret->Target = &gun->transform();
    const int period = random().range(6, 16); // 6 to 15: the upper bound is excluded
    callRepeating("Attack", startTime, float(period));
}

void EnemyTurretAI::Attack() {
    if (auto* turret = object().getComponent<packs::RocketTurret>()) turret->Fire();
}

ENGINE_COMPONENT(EnemyTurretAI) {
    t.about("an enemy rocket turret's schedule: aims at the player's gun and fires every few seconds");
    ENGINE_FIELD(startTime).atLeast(0).unit("s").about("game time from the start to the first attack");
    t.op("Attack", &EnemyTurretAI::Attack);
}

} // namespace game
