#pragma once
// Watches for the moment no "Enemy" object is left: reports the mission complete and
// unlocks the next mission in the preferences store, once per scene instance.
#include <vector>

#include "common/EnemyCount.h"
#include "engine/core/Handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class MissionCompleteController : public EnemyCount {
public:
    std::vector<engine::ObjectRef> Enemies;
    int CurrentEnemies = 0;
    engine::ObjectRef TopviewCam;
    bool chk = false;

    void onStart() override { findEnemies(); }
    void onFrame() override;
    int enemiesLeft() const override { return int(Enemies.size()); }

private:
    void findEnemies();
    std::vector<engine::SceneObject*> found_; // reused: the search allocates nothing per frame
};

} // namespace game
