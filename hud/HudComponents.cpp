#include "hud/HudComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerHudComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, ActionCamSkip);
    ENGINE_REGISTER(registry, ActionCamSwitch);
    ENGINE_REGISTER(registry, ActionCamera);
    ENGINE_REGISTER(registry, ActionCamera2);
    ENGINE_REGISTER(registry, ActionCamera3);
    ENGINE_REGISTER(registry, AimArc);
    ENGINE_REGISTER(registry, CamBorder);
    ENGINE_REGISTER(registry, FirstShotGuide);
    ENGINE_REGISTER(registry, HealthBar);
    ENGINE_REGISTER(registry, HealthController);
    ENGINE_REGISTER(registry, HitFeedback);
    ENGINE_REGISTER(registry, ImpactShake);
    ENGINE_REGISTER(registry, LastShot);
    ENGINE_REGISTER(registry, LeadAid);
    ENGINE_REGISTER(registry, MissionBriefing);
    ENGINE_REGISTER(registry, MissionReadouts);
    ENGINE_REGISTER(registry, RadarCamera);
    ENGINE_REGISTER(registry, RadarPanel);
    ENGINE_REGISTER(registry, guiTextureset);
    ENGINE_REGISTER(registry, shakerCS);
}

} // namespace game
