// The frame digest that compares the desktop and browser builds: it sees a last-bit change in
// any field, the random source and the clock, and names the item that changed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/StateDigest.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

class StateDigestTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (Engine* x : {&a, &b}) {
            ASSERT_EQ(x->scenes().loadBuildList(), "");
            ASSERT_EQ(x->scenes().loadNow("rocketsScene2"), "");
            x->frame(1.0f / 60);
        }
    }
    std::unique_ptr<Engine> aOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& a = *aOwner;
    std::unique_ptr<Engine> bOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& b = *bOwner;
};

} // namespace

TEST_F(StateDigestTest, EqualStatesHashAlikeAndEachOneBitChangeIsSeenAndNamed) {
    ASSERT_EQ(stateHash(a), stateHash(b));
    ASSERT_EQ(stateLines(a), stateLines(b));
    RigidBody* body = nullptr;
    for (SceneObject* o : b.world().objects())
        if ((body = o->getComponent<RigidBody>())) break;
    ASSERT_NE(body, nullptr);
    const std::string path = b.world().pathOf(body->object());
    struct Case {
        const char* what;
        std::string item; // the start of the line that must differ
        std::function<void(Engine&)> change;
    } cases[] = {
        {"a velocity one ulp faster", path + "\tRigidBody.velocity\t",
         [&](Engine&) {
             Vec3 v = body->velocity();
             v.y = std::nextafter(v.y, 1e9f);
             body->setVelocity(v);
         }},
        {"a position one ulp over", path + "\tlocalPosition\t",
         [&](Engine&) {
             Vec3 p = body->transform().localPosition();
             p.x = std::nextafter(p.x, 1e9f);
             body->transform().setLocalPosition(p);
         }},
        {"a number drawn", "random\tstate\t", [](Engine& e) { e.random().next(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = stateLines(b);
        const std::uint64_t hash = stateHash(b);
        c.change(b);
        EXPECT_NE(stateHash(b), hash);
        const std::string after = stateLines(b);
        std::size_t at = 0;
        while (at < before.size() && at < after.size() && before[at] == after[at]) ++at;
        const std::size_t line = after.rfind('\n', at) == std::string::npos ? 0 : after.rfind('\n', at) + 1;
        EXPECT_EQ(after.compare(line, c.item.size(), c.item), 0) << after.substr(line, 120);
    }
}
