#include "flow/FlowComponents.h"

#include "engine/core/ComponentType.h"

namespace game {

void registerFlowComponents(engine::ComponentRegistry& registry) {
    ENGINE_REGISTER(registry, AutoFire);
    ENGINE_REGISTER(registry, CardHighlight);
    ENGINE_REGISTER(registry, CashLabel);
    ENGINE_REGISTER(registry, ChallengeResult);
    ENGINE_REGISTER(registry, ControlSchemeToggle);
    ENGINE_REGISTER(registry, DailyMission);
    ENGINE_REGISTER(registry, DailyRun);
    ENGINE_REGISTER(registry, MainMenuController);
    ENGINE_REGISTER(registry, Menu);
    ENGINE_REGISTER(registry, MissionCompleteController);
    ENGINE_REGISTER(registry, MissionReport);
    ENGINE_REGISTER(registry, MissionStars);
    ENGINE_REGISTER(registry, Missions);
    ENGINE_REGISTER(registry, Pause);
    ENGINE_REGISTER(registry, SettingsApplier);
    ENGINE_REGISTER(registry, SettingsPanel);
    ENGINE_REGISTER(registry, ShareLinks);
    ENGINE_REGISTER(registry, SplashManager);
    ENGINE_REGISTER(registry, StarRow);
    ENGINE_REGISTER(registry, StoreController);
    ENGINE_REGISTER(registry, soundController);
    ENGINE_REGISTER(registry, soundController1);
    ENGINE_REGISTER(registry, splashh);
}

} // namespace game
