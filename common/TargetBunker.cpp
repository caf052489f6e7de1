#include "common/TargetBunker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/World.h"
#include "packs/weapons/RocketTube.h"

namespace game {

void TargetBunker::Damage(float amount) {
    // A negative amount heals, with no upper limit.
    BunkerHealth = std::max(BunkerHealth - amount, 0.0f);
}

void TargetBunker::onFrame() {
    // The explosion waits for the frame tick, so damage arriving in the physics step is
    // all counted first and a target explodes once.
    if (!(BunkerHealth > 0)) ExplodeBunker();
    if (BunkerHealth < BunkerHealthMAX) {
        if (healthRegenTimer < BunkerHealthReginFreq) {
            healthRegenTimer += clock().delta();
        } else {
            BunkerHealth += BunkerHealthRegen;
            healthRegenTimer = 0;
        }
    }
}

void TargetBunker::ExplodeBunker() {
    engine::SceneObject& self = object();
    if (engine::Transform* wreck = BunkerDestroyedTrans.get()) {
        wreck->detach(); // becomes top-level, so it outlives the target
        wreck->object().setActive(true);
    }
    if (ExplosionPrefab)
        world().instantiate(ExplosionPrefab, transform().position(), engine::Quat::identity());

    if (self.hasTag("Enemy")) {
        std::vector<packs::RocketTube*> tubes;
        self.getComponentsInChildren<packs::RocketTube>(tubes);
        for (packs::RocketTube* tube : tubes) tube->detonateLoadedRocket();
    }
    if (self.hasTag("Player")) {
        // The mission's pause control (flow/) ends it.
        if (engine::SceneObject* controller = world().findByName("controller"))
            controller->sendMessage("GameOver");
        setEnabled(false); // explodes once; the gun stays in the scene with its tag
        if (engine::Transform* cam = transform().find("First Person Controls/Player/TopViewCam"))
            cam->object().setActive(false);
        return;
    }
    world().destroy(self);
}

int armourPercent(float health, float start) {
    if (!(start > 0) || !(health > 0)) return 0;
    return std::clamp(int(std::lround(100 * health / start)), 1, 100);
}

ENGINE_COMPONENT(TargetBunker) {
    t.about(
        "the health of a target or of the player's gun: takes \"Damage\", regenerates and explodes at zero");
    ENGINE_FIELD(BunkerDestroyedTrans).about("the wreck shown when it explodes, normally an inactive child");
    ENGINE_FIELD(ExplosionPrefab).about("the explosion made when it explodes");
    ENGINE_FIELD(BunkerHealth).atLeast(0).about("current health; damage never makes it negative");
    ENGINE_FIELD(BunkerHealthMAX).atLeast(0).about("regeneration stops at this health");
    ENGINE_FIELD(BunkerHealthRegen).atLeast(0).about("health added by one regeneration step");
    ENGINE_FIELD(healthRegenTimer)
        .atLeast(0)
        .unit("s")
        .about("time gathered towards the next regeneration step");
    ENGINE_FIELD(BunkerHealthReginFreq).atLeast(0).unit("s").about("time between regeneration steps");
    t.op("Damage", &TargetBunker::Damage);
    t.op("ExplodeBunker", &TargetBunker::ExplodeBunker);
}

} // namespace game
