#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "tests/engine/TestComponents.h"

using namespace engine;
using namespace enginetest;

namespace {

// FanN is a root and ten copies of Fan(N-1); Fan1 a root and ten children: 11, 111, 1111 ...
// objects, Fan9 over a billion from about 2 KB of files.
struct Limited {
    Engine e;
    explicit Limited(ObjectLimits limits = {}) : e(configWith(limits)) {
        log::setStderr(false);
        EXPECT_EQ(e.scenes().loadBuildList(), "");
        EXPECT_EQ(e.scenes().loadNow("MainMenu"), "");
    }
    ~Limited() {
        dropActions(e.world());
        log::setStderr(true);
    }
    static EngineConfig configWith(ObjectLimits limits) {
        EngineConfig c = testConfig();
        c.limits = limits;
        return c;
    }
    TemplateRef templ(const char* name) {
        TemplateRef t;
        EXPECT_EQ(e.scenes().templates().get(name, t), "") << name;
        return t;
    }
};

} // namespace

TEST(ObjectLimits, TemplateFanOutIsRefusedBeforeAnythingIsBuilt) {
    Limited l; // the shipped limits: were the copies built, this would not end
    const std::size_t before = l.e.world().objectCount();
    const std::string err = l.e.scenes().loadNow("FanOut");
    EXPECT_NE(err.find("FanOut.json: object \"Box/Huge\""), std::string::npos) << err;
    EXPECT_NE(err.find("template \"Fan5\" makes 111111 objects, more than the 100000 one copy may"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find('\n'), std::string::npos);
    EXPECT_EQ(l.e.world().objectCount(), before);
    EXPECT_EQ(l.e.scenes().currentName(), "MainMenu");
    // Within the limit, a copy makes what was counted.
    EXPECT_EQ(l.templ("Fan4").desc()->copyObjects, 11111u);
}

TEST(ObjectLimits, AScenePastItsLimitIsRefusedNamingTheTemplateThatMakesMost) {
    Limited l({.perScene = 300});
    const std::string err = l.e.scenes().loadNow("ThreeFans");
    EXPECT_NE(err.find("ThreeFans.json: the scene makes 334 objects, more than the 300 one scene may (333 of "
                       "them copies of template \"Fan2\")"),
              std::string::npos)
        << err;
    Limited roomy({.perScene = 334});
    EXPECT_EQ(roomy.e.scenes().loadNow("ThreeFans"), "");
}

TEST(ObjectLimits, CopiesInPlayStopAtTheLimitOfAFrameAndOfTheWorld) {
    Limited l({.perFrame = 250, .total = 600});
    LogCapture log;
    const TemplateRef fan = l.templ("Fan2");
    World& w = l.e.world();
    l.e.frame(0.02);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_NE(w.instantiate(fan, {}, {}), nullptr);
        EXPECT_NE(w.instantiate(fan, {}, {}), nullptr);
        EXPECT_EQ(w.instantiate(fan, {}, {}), nullptr) << "frame " << frame;
        EXPECT_EQ(w.instantiate(fan, {}, {}), nullptr) << "frame " << frame;
        l.e.frame(0.02);
    }
    // Refused frames in a row say so once.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(
        log.lines()[0].find("copy of template \"Fan2\" not made: one frame's copies would pass 250 objects"),
        std::string::npos)
        << log.lines()[0];
    // Four copies live beside the menu: a sixth would take the world past 600.
    EXPECT_NE(w.instantiate(fan, {}, {}), nullptr);
    EXPECT_EQ(w.instantiate(fan, {}, {}), nullptr);
    EXPECT_TRUE(log.contains("the world would pass 600 objects"));
}

TEST(ObjectLimits, PoolsMakeReadyOnlyWhatTheLimitAllows) {
    Limited l({.pooled = 400});
    ASSERT_EQ(l.e.scenes().loadNow("FanPrefab"), "");
    // The copy that never runs and two more: a third would pass 400.
    EXPECT_EQ(l.e.world().poolUse(l.templ("Fan2")).made, 2u);
    Limited roomy;
    ASSERT_EQ(roomy.e.scenes().loadNow("FanPrefab"), "");
    EXPECT_EQ(roomy.e.world().poolUse(roomy.templ("Fan2")).made, World::kPoolCopies);
}
