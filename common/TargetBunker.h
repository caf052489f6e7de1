#pragma once
// The one health component: every destructible thing carries it — enemy targets, neutral
// scenery and the player's gun. Damage lowers health, never below 0; health regenerates in
// small steps; at 0 the target explodes (the player's gun ends the mission instead).
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace game {

class TargetBunker : public engine::Component {
public:
    engine::TransformRef BunkerDestroyedTrans; // the prepared wreck, normally an inactive child
    engine::TemplateRef ExplosionPrefab;
    float BunkerHealth = 100;
    float BunkerHealthMAX = 100;
    float BunkerHealthRegen = 0.25f;
    float healthRegenTimer = 0;
    float BunkerHealthReginFreq = 2;

    void Damage(float amount);
    void ExplodeBunker();
    void onFrame() override;
};

// The share of `start` left, in whole percent, as the HUD shows the gun's armour and the stars
// count it: never above 100, never below 0, and 1 while anything at all is left, so "0%" means
// destroyed.
int armourPercent(float health, float start);

} // namespace game
