#include "flow/MissionCompleteController.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "flow/Pause.h"

namespace game {

// The tag is looked up once and kept; the list of references is rebuilt from the search on each
// call.
void MissionCompleteController::findEnemies() {
    static const engine::TagId enemy = engine::Tag::id("Enemy");
    world().findAllWithTag(enemy, found_);
    Enemies.clear();
    for (engine::SceneObject* o : found_) Enemies.emplace_back(o);
}

void MissionCompleteController::onFrame() {
    findEnemies();
    CurrentEnemies = int(Enemies.size());
    if (CurrentEnemies != 0 || chk) return;
    if (Pause* pause = object().getComponent<Pause>()) pause->Missioncomplete();
    if (engine::SceneObject* cam = TopviewCam.get()) cam->setActive(false);
    // Only upwards, and only from the mission just won.
    const std::string& scene = engine().scenes().currentName();
    const int unlocked = prefs().read(prefs::kUnlockedMissionsForCompletion);
    if (scene == "rocketsScene1" && unlocked <= 1)
        prefs().write(prefs::kUnlockedMissionsForCompletion, 2);
    else if (scene == "rocketsScene2" && unlocked <= 2)
        prefs().write(prefs::kUnlockedMissionsForCompletion, 3);
    else if (scene == "rocketsScene3" && unlocked <= 3)
        prefs().write(prefs::kUnlockedMissionsForCompletion, 4);
    chk = true;
}

ENGINE_COMPONENT(MissionCompleteController) {
    t.about("watches for the moment no \"Enemy\" is left: completes the mission and unlocks the next");
    ENGINE_FIELD(Enemies).about("the objects tagged \"Enemy\" found by the last search");
    ENGINE_FIELD(CurrentEnemies).about("how many there were");
    ENGINE_FIELD(TopviewCam).about("the top-view camera, switched off when the mission is complete");
    ENGINE_FIELD(chk).about("the completion has been handled in this scene");
}

} // namespace game
