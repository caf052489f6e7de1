// The firing range played end to end from its input script, as `salvo --headless` plays it.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"

namespace {

// Lets the input script ask where a UI object is on screen. It reports the same middle point for
// any path that exists, since the loop below presses buttons by path rather than by position.
class SceneLocator final : public engine::UiLocator {
public:
    explicit SceneLocator(engine::Engine& e) : e_(e) {}
    std::optional<engine::Vec2> screenPointOf(std::string_view path) const override {
        // A path not in the world gives no point, so the script can tell an absent object from a
        // present one.
        if (!e_.world().findByPath(path)) return std::nullopt;
        return engine::Vec2{640, 360};
    }

private:
    engine::Engine& e_;
};

// A file that cannot be opened yields an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(FiringRange, ScriptedRunHitsEachTargetOnceAndPaysForTheFiveNames) {
    std::unique_ptr<engine::Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    engine::Engine& e = *eOwner;
    e.setPhysics(engine::makeBulletPhysics());
    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("firingrange"), "");
    const char* targets[] = {"TargetBunker", "Model_Misc_Tank", "EnemyTurret", "BigShip", "PIBBER_L"};
    std::map<std::string, engine::SceneObject*> target;
    for (const char* name : targets) {
        target[name] = e.world().findByName(name);
        ASSERT_NE(target[name], nullptr) << name;
    }
    engine::ObjectRef crate = e.world().findByName("Crate");
    ASSERT_TRUE(crate.exists());
    const engine::Vec3 tankStart = target["Model_Misc_Tank"]->transform().position();

    engine::ScriptedInput script(engine::parseInputScript(
        readFile(std::string(SALVO_SOURCE_DIR) + "/assets/scripts/fire.txt"), "fire.txt"));
    SceneLocator locator(e);
    const double dt = 1.0 / 60;
    double now = 0;
    // Explosions remove themselves when their effect is over: count each one seen.
    std::vector<engine::ObjectRef> explosions;
    for (int frame = 0; frame < 600; ++frame) {
        engine::FrameInput in = script.next(now, dt, locator);
        for (const auto& p : in.uiPresses)
            if (engine::SceneObject* o = e.world().findByPath(p.path)) e.queueUiPress(o, p.down);
        e.frame(dt, std::move(in));
        now += dt;
        for (engine::SceneObject* o : e.world().objects())
            if (o->name() == "Explosion" &&
                std::find(explosions.begin(), explosions.end(), engine::ObjectRef(o)) == explosions.end())
                explosions.emplace_back(o);
    }
    EXPECT_TRUE(script.done());

    // One rocket each: 25 off 100, plus what health grew back since (a quarter every 2 s).
    for (const char* name : targets) {
        const float health = target[name]->getComponent<game::TargetBunker>()->BunkerHealth;
        EXPECT_GE(health, 75) << name;
        EXPECT_LE(health, 76) << name;
    }
    EXPECT_FALSE(crate.exists()) << "the crate had less health than one rocket does damage";
    EXPECT_EQ(e.prefs().getInt("cash", 0), 500);
    EXPECT_EQ(e.world().findAllWithTag("Rocket").size(), 0u);
    // Six launches, the refused press none.
    EXPECT_EQ(explosions.size(), 6u);
    // The tank is the one target on a body: the hit shoved it.
    EXPECT_GT(target["Model_Misc_Tank"]->transform().position().z, tankStart.z + 0.01f);
    auto* fire = e.world().findComponent<game::Fire>();
    EXPECT_FALSE(fire->RadarState);
    EXPECT_TRUE(e.world().findByName("Canvas")->activeSelf());
}

} // namespace
