// Every button and slider of the menus and of a mission's HUD, laid out on a phone of
// 2400 x 1080 pixels at about 400 dpi: at least 9 mm in both sides, inside the safe area the
// system leaves (notch, gesture bar), and never over another one shown at the same time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/core/World.h"
#include "flow/MainMenuController.h"
#include "flow/PrefKeys.h"
#include "tests/support/TestEngines.h"

using namespace engine;

namespace {

constexpr Vec2 kPhone{2400, 1080};
constexpr float kDpi = 400;
constexpr float kLeast = 9.0f / 25.4f * kDpi; // 9 mm: about 142 pixels

struct Screen {
    const char* what;
    const char* scene;
    std::vector<const char*> show; // panels opened before the check
    int control = 1;
};

struct Insets {
    const char* what;
    SafeArea area;
};

class TouchTargets : public ::testing::Test {
public:
    void SetUp() override {
        log::setStderr(false);
    }
    void TearDown() override { log::setStderr(true); }
};

bool touchable(const SceneObject& o) {
    const auto* b = o.getComponent<UiButton>();
    const auto* s = o.getComponent<UiSlider>();
    return (b && b->enabled() && b->interactable) || (s && s->enabled() && s->interactable);
}

bool overlap(const Rect& a, const Rect& b) {
    const float eps = 0.5f; // a shared edge is no overlap
    return a.x + eps < b.x + b.width && b.x + eps < a.x + a.width && a.y + eps < b.y + b.height &&
           b.y + eps < a.y + a.height;
}

TEST_F(TouchTargets, ButtonsAreAFingerWideInsideTheSafeAreaOfAPhone) {
    const std::vector<Screen> screens = {
        {"main menu", "MainMenu", {}},
        {"help", "MainMenu", {"Canvas/Help"}},
        {"quit dialog", "MainMenu", {"Canvas/QuitDialog"}},
        {"settings", "MainMenu", {"Canvas/Settings"}},
        {"gun store", "StoreController", {}},
        {"mission select", "Levels", {}},
        {"mission, simple controls", "rocketsScene1", {"HUD/Power/LastShot"}},
        {"mission, advanced controls", "rocketsScene4", {}, 2},
        {"pause", "rocketsScene2", {"controller/PauseMenu"}},
        {"game over", "rocketsScene3", {"controller/GameOver"}},
        {"mission complete", "rocketsScene1", {"controller/Complete"}},
    };
    const std::vector<Insets> insets = {
        {"no insets", {}},
        {"notch on the left, gesture bar", {.left = 130, .bottom = 60}},
        {"notch either side", {.left = 130, .top = 0, .right = 130, .bottom = 60}},
    };
    for (const Screen& s : screens) {
        Engine e(withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets", .screenSize = kPhone}));
        e.prefs().write(game::prefs::kControl, s.control);
        ASSERT_EQ(e.scenes().loadBuildList(), "");
        ASSERT_EQ(e.scenes().loadNow(s.scene), "") << s.what;
        e.frame(1.0 / 60);
        for (const char* path : s.show) {
            SceneObject* o = e.world().findByPath(path);
            ASSERT_NE(o, nullptr) << s.what << ": " << path;
            // A dialog over the screen takes it alone, as the game shows it.
            if (std::string(path).find("controller/") == 0 || std::string(path).find("Canvas/") == 0) {
                const std::string parent = std::string(path).find("controller/") == 0 ? "HUD" : "Canvas/Main";
                if (SceneObject* under = e.world().findByPath(parent)) under->setActive(false);
            }
            o->setActive(true);
        }
        for (const Insets& in : insets) {
            SCOPED_TRACE(std::string(s.what) + ", " + in.what);
            e.setSafeArea(in.area);
            const Rect safe{in.area.left, in.area.bottom, kPhone.x - in.area.left - in.area.right,
                            kPhone.y - in.area.top - in.area.bottom};
            std::vector<UiElement> elements;
            UiSystem::layout(e.world(), kPhone, elements);
            std::vector<const UiElement*> targets;
            for (const UiElement& el : elements) {
                const std::string path = e.world().pathOf(*el.object);
                // Everything the player reads or presses keeps clear of the insets; only
                // pictures that take no touch (a shade, a backdrop) may run under them.
                const Vec2 centre{el.screen.x + el.screen.width / 2, kPhone.y - el.screen.y - el.screen.height / 2};
                const bool shown = el.object->getComponent<UiText>() || UiSystem::hitTest({el}, centre, kPhone);
                if (shown && el.screen.width > 0 && el.screen.height > 0) {
                    EXPECT_GE(el.screen.x, safe.x - 0.5f) << path;
                    EXPECT_GE(el.screen.y, safe.y - 0.5f) << path;
                    EXPECT_LE(el.screen.x + el.screen.width, safe.x + safe.width + 0.5f) << path;
                    EXPECT_LE(el.screen.y + el.screen.height, safe.y + safe.height + 0.5f) << path;
                }
                if (!touchable(*el.object)) continue;
                EXPECT_GE(el.screen.width, kLeast) << path << " is too narrow";
                EXPECT_GE(el.screen.height, kLeast) << path << " is too low";
                for (const UiElement* other : targets)
                    EXPECT_FALSE(overlap(el.screen, other->screen)) << path << " lies over " << e.world().pathOf(*other->object);
                targets.push_back(&el);
            }
            EXPECT_FALSE(targets.empty());
        }
    }
}

TEST_F(TouchTargets, TheCanvasKeepsInsideTheSafeAreaAndADesktopHasNone) {
    Engine e(withGame({.screenSize = {1000, 500}}));
    SceneObject& canvas = e.world().createObject("Canvas");
    UiCanvas& c = canvas.addComponent<UiCanvas>();
    c.referenceResolution = {1000, 500};
    SceneObject& corner = e.world().createObject("Corner", &canvas.transform());
    UiRect& r = corner.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 0}; // bottom-right
    r.size = {100, 50};
    auto rectOf = [&] { return *UiSystem::screenRectOf(e.world(), corner, e.screenSize()); };
    EXPECT_EQ(e.safeArea(), SafeArea{});
    EXPECT_EQ(rectOf(), (Rect{900, 0, 100, 50}));

    // 800 x 400 left: the canvas scales by 0.8 and the corner moves in by the insets.
    e.setSafeArea({.left = 100, .top = 60, .right = 100, .bottom = 40});
    const Rect inset = rectOf();
    EXPECT_NEAR(inset.x + inset.width, 900, 1e-3f);
    EXPECT_NEAR(inset.y, 40, 1e-3f);
    EXPECT_NEAR(inset.width, 80, 1e-3f);

    e.setSafeArea({.left = -5, .top = std::nanf(""), .right = 0, .bottom = 0});
    EXPECT_EQ(e.safeArea(), SafeArea{}) << "nonsense insets count as none";
}

} // namespace
