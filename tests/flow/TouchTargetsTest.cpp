// Every button and slider of the menus and of a mission's HUD, laid out on a phone of
// 2400 x 1080 pixels at about 400 dpi: at least 9 mm in both sides, inside the safe area the
// system leaves (notch, gesture bar), and never over another one shown at the same time; then
// every screen on every common screen shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/PrefKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/PortraitPrompt.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiTextureElement.h"
#include "flow/MainMenuController.h"
#include "hud/CamBorder.h"
#include "packs/ads/AdLayout.h"
#include "tests/support/TestEngines.h"
#include "tests/support/TextMeasure.h"

using namespace engine;

namespace {

float mm(float millimetres, float dpi) {
    return millimetres / 25.4f * dpi;
}

constexpr Vec2 kPhone{2400, 1080};
constexpr float kDpi = 400;
const float kLeast = mm(9, kDpi); // about 142 pixels

struct Shape {
    const char* what;
    Vec2 size;
    float dpi;
};

// Landscape, the way the game is held.
const std::vector<Shape> kShapes = {
    {"800 x 480, 4-inch phone", {800, 480}, 240},       {"1280 x 720, 4.6-inch phone", {1280, 720}, 320},
    {"1920 x 1080, 5-inch phone", {1920, 1080}, 440},   {"2400 x 1080, 6.5-inch phone", {2400, 1080}, 400},
    {"2778 x 1284, 6.7-inch phone", {2778, 1284}, 458}, {"1024 x 768, 8-inch tablet", {1024, 768}, 160},
};

struct Screen {
    const char* what;
    const char* scene;
    std::vector<const char*> show; // panels opened before the check
    bool banner;                   // the flow shows the top banner here
    int control = 1;
};

const std::vector<Screen> kScreens = {
    {"main menu", "MainMenu", {}, true},
    {"help", "MainMenu", {"Canvas/Help"}, true},
    {"quit dialog", "MainMenu", {"Canvas/QuitDialog"}, true},
    {"settings", "MainMenu", {"Canvas/Settings"}, true},
    {"gun store", "StoreController", {}, true},
    {"mission select", "Levels", {}, true},
    {"mission, simple controls", "rocketsScene1", {"HUD/Power/LastShot"}, false},
    {"mission, advanced controls", "rocketsScene4", {}, false, 2},
    {"pause", "rocketsScene2", {"controller/PauseMenu"}, true},
    {"game over", "rocketsScene3", {"controller/GameOver"}, true},
    {"mission complete", "rocketsScene1", {"controller/Complete"}, true},
    {"challenge result", "rocketsScene1", {"controller/Challenge"}, true},
    {"radar", "rocketsScene1", {"RadarHelp/Panel", "RadarHelp/Panel/Hint"}, false},
};

struct Insets {
    const char* what;
    SafeArea area;
};

bool inside(const Rect& r, const Rect& area) {
    const float eps = 0.5f;
    return r.x >= area.x - eps && r.y >= area.y - eps && r.x + r.width <= area.x + area.width + eps &&
           r.y + r.height <= area.y + area.height + eps;
}

bool isAncestor(const SceneObject& a, const SceneObject& of) {
    for (const Transform* t = of.transform().parent(); t; t = t->parent())
        if (&t->object() == &a) return true;
    return false;
}

// Where a label's text actually draws inside its rectangle (pixels, origin bottom-left).
Rect inked(const UiText& t, const Rect& r, float height, float width) {
    const int align = t.horizontalAlignment();
    const float x = align < 0 ? r.x : align > 0 ? r.x + r.width - width : r.x + (r.width - width) / 2;
    return {x, r.y + (r.height - height) / 2, width, height};
}

class TouchTargets : public ::testing::Test {
public:
    static std::unique_ptr<Engine> open(const Screen& s, const Shape& shape, bool banner = true) {
        auto e = withGame({.seed = 1,
                           .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets",
                           .screenSize = shape.size,
                           .dpi = shape.dpi});
        e->prefs().write(game::prefs::kControl, s.control);
        e->sharing().setToday("2027-09-28"); // the day's mission, on its widest date
        EXPECT_EQ(e->scenes().loadBuildList(), "");
        EXPECT_EQ(e->scenes().loadNow(s.scene), "") << s.what;
        e->frame(1.0 / 60);
        for (const char* path : s.show) {
            SceneObject* o = e->world().findByPath(path);
            EXPECT_NE(o, nullptr) << s.what << ": " << path;
            if (!o) continue;
            // A dialog over the screen takes it alone, as the game shows it.
            const std::string p(path);
            const bool overHud = p.rfind("controller/", 0) == 0 || p.rfind("RadarHelp/", 0) == 0;
            if (overHud || p.rfind("Canvas/", 0) == 0)
                if (SceneObject* under = e->world().findByPath(overHud ? "HUD" : "Canvas/Main"))
                    under->setActive(false);
            o->setActive(true);
        }
        // What the advert pack reserves while a banner is on screen.
        if (banner && s.banner)
            e->setReservedArea({.top = packs::adlayout::bannerRect(packs::AdSize::SmartBanner,
                                                                   packs::AdPosition::Top, shape.size, {})
                                           .height});
        return e;
    }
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
    const std::vector<Insets> insets = {
        {"no insets", {}},
        {"notch on the left, gesture bar", {.left = 130, .bottom = 60}},
        {"notch either side", {.left = 130, .top = 0, .right = 130, .bottom = 60}},
    };
    for (const Screen& s : kScreens) {
        std::unique_ptr<Engine> owned = open(s, {"phone", kPhone, kDpi}, false);
        Engine& e = *owned;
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
                const Vec2 centre{el.screen.x + el.screen.width / 2,
                                  kPhone.y - el.screen.y - el.screen.height / 2};
                const bool shown =
                    el.object->getComponent<UiText>() || UiSystem::hitTest({el}, centre, kPhone);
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
                    EXPECT_FALSE(overlap(el.screen, other->screen))
                        << path << " lies over " << e.world().pathOf(*other->object);
                targets.push_back(&el);
            }
            EXPECT_FALSE(targets.empty());
        }
    }
}

TEST_F(TouchTargets, TheCanvasKeepsInsideTheSafeAreaAndADesktopHasNone) {
    std::unique_ptr<Engine> eOwner = withGame({.screenSize = {1000, 500}});
    Engine& e = *eOwner;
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

// The same screens on the shapes phones and tablets have, each at its own density, with the
// banner's strip kept where the flow shows it: nothing read or pressed leaves the screen or lies
// over something else, every target stays 9 mm, every label is 2 mm high and as wide as its
// text, the framed cameras draw inside their frames.
TEST_F(TouchTargets, EveryScreenFitsEveryShape) {
    const testsupport::TextMeasure measure;
    ASSERT_FALSE(measure.empty()) << "the renderer's font";
    for (const Shape& shape : kShapes) {
        const float finger = mm(9, shape.dpi), readable = mm(2, shape.dpi);
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.what) + " on " + shape.what);
            std::unique_ptr<Engine> e = open(s, shape);
            const SafeArea in = e->uiInsets();
            const Rect area{in.left, in.bottom, shape.size.x - in.left - in.right,
                            shape.size.y - in.top - in.bottom};
            std::vector<UiElement> elements;
            UiSystem::layout(e->world(), shape.size, elements);
            struct Ink {
                const SceneObject* object;
                Rect rect;
            };
            std::vector<Ink> targets, texts;
            for (const UiElement& el : elements) {
                const std::string path = e->world().pathOf(*el.object);
                const Vec2 centre{el.screen.x + el.screen.width / 2,
                                  shape.size.y - el.screen.y - el.screen.height / 2};
                const auto* t = el.object->getComponent<UiText>();
                const bool shown = (t && t->enabled() && !t->text.empty() && t->alpha > 0) ||
                                   UiSystem::hitTest({el}, centre, shape.size);
                if (!shown || el.screen.width <= 0 || el.screen.height <= 0) continue;
                EXPECT_TRUE(inside(el.screen, area)) << path << " leaves the screen";
                if (t && t->enabled() && !t->text.empty() && t->alpha > 0) {
                    const float px = t->fontSize * el.pixelScale.y;
                    const float w = measure.width(t->text, px);
                    EXPECT_GE(px, readable) << path << " is too small to read";
                    const float h = measure.height(t->text, px);
                    EXPECT_LE(w, el.screen.width + 1)
                        << path << ": \"" << t->text << "\" is wider than its place";
                    EXPECT_LE(h, el.screen.height + 1)
                        << path << ": \"" << t->text << "\" is higher than its place";
                    texts.push_back({el.object, inked(*t, el.screen, h, w)});
                }
                if (touchable(*el.object)) {
                    EXPECT_GE(el.screen.width, finger) << path << " is too narrow";
                    EXPECT_GE(el.screen.height, finger) << path << " is too low";
                    for (const Ink& other : targets)
                        EXPECT_FALSE(overlap(el.screen, other.rect))
                            << path << " lies over " << e->world().pathOf(*other.object);
                    targets.push_back({el.object, el.screen});
                }
            }
            EXPECT_FALSE(targets.empty());
            // The game's name stays clear of what the player reads and presses.
            for (const UiElement& el : elements) {
                if (el.object->name() != "Logo") continue;
                for (const std::vector<Ink>* list : {&targets, &texts})
                    for (const Ink& i : *list)
                        EXPECT_FALSE(overlap(el.screen, i.rect))
                            << "the logo lies under " << e->world().pathOf(*i.object);
            }
            // Text lies over neither other text nor a control it does not belong to.
            for (std::size_t i = 0; i < texts.size(); ++i) {
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlap(texts[i].rect, texts[j].rect))
                        << e->world().pathOf(*texts[i].object) << " lies over "
                        << e->world().pathOf(*texts[j].object);
                for (const Ink& c : targets) {
                    if (c.object == texts[i].object || isAncestor(*c.object, *texts[i].object)) continue;
                    EXPECT_FALSE(overlap(texts[i].rect, c.rect))
                        << e->world().pathOf(*texts[i].object) << " lies over "
                        << e->world().pathOf(*c.object);
                }
            }
            // The framed cameras draw inside their frames; the crosshair sits at the Target View's centre.
            std::vector<Camera*> cameras;
            Camera::drawOrder(e->world(), cameras);
            for (const Camera* c : cameras) {
                const SceneObject* frame = c->viewport.get();
                if (!frame || !frame->activeInHierarchy()) continue; // its HUD is under a dialog
                const auto want = UiSystem::screenRectOf(e->world(), *frame, shape.size);
                EXPECT_TRUE(want.has_value()) << e->world().pathOf(c->object());
                if (!want) continue;
                const Rect got = c->pixelRect(shape.size);
                EXPECT_NEAR(got.x, want->x, 0.5f);
                EXPECT_NEAR(got.y, want->y, 0.5f);
                EXPECT_NEAR(got.width, want->width, 0.5f);
                EXPECT_NEAR(got.height, want->height, 0.5f);
                // Its frame, border included, lies whole: under no control and no bar.
                for (const UiElement& el : elements) {
                    if (el.object != frame && !isAncestor(*frame, *el.object)) continue;
                    for (const Ink& t : targets)
                        EXPECT_FALSE(overlap(el.screen, t.rect))
                            << e->world().pathOf(*el.object) << " lies under "
                            << e->world().pathOf(*t.object);
                    for (const UiElement& bar : elements) {
                        if (bar.object->name() != "TopBar") continue;
                        EXPECT_FALSE(overlap(el.screen, bar.screen))
                            << e->world().pathOf(*el.object) << " lies under the top bar";
                    }
                }
            }
            std::vector<game::CamBorder*> borders;
            e->world().findComponents<game::CamBorder>(borders);
            for (const game::CamBorder* b : borders) {
                const Rect px = b->object().getComponent<Camera>()->pixelRect(shape.size);
                const Rect f = b->frameRect(shape.size);
                EXPECT_NEAR(f.x, px.x, 0.5f);
                EXPECT_NEAR(f.y, shape.size.y - px.y - px.height, 0.5f);
            }
            std::vector<UiTextureElement*> marks;
            e->world().findComponents<UiTextureElement>(marks);
            for (const UiTextureElement* m : marks) {
                const SceneObject* a = m->anchor.get();
                if (!a || !a->activeInHierarchy() || !m->object().activeInHierarchy()) continue;
                const Rect r = m->screenRect(shape.size),
                           f = *UiSystem::screenRectOf(e->world(), *a, shape.size);
                EXPECT_NEAR(r.x + r.width / 2, f.x + f.width / 2, 1.0f);
                EXPECT_NEAR(r.y + r.height / 2, f.y + f.height / 2, 1.0f);
            }
        }
    }
}

// The advert layers over every screen on every shape, with and without the system's insets:
// a full-screen advert's close and skip controls, and the top banner where the flow shows it,
// lie inside the safe area and over no control of the screen under them, so a tap aimed at an
// advert that has just gone meets nothing of the game.
TEST_F(TouchTargets, AdvertControlsLieOverNoGameControlOnEveryShape) {
    for (const Shape& shape : kShapes) {
        const std::vector<Insets> insets = {
            {"no insets", {}},
            {"notch on the left, gesture bar",
             {.left = shape.size.x * 0.05f, .bottom = shape.size.y * 0.05f}},
            {"notch either side",
             {.left = shape.size.x * 0.05f, .top = 0, .right = shape.size.x * 0.05f, .bottom = 0}},
        };
        for (const Screen& s : kScreens) {
            for (const Insets& in : insets) {
                SCOPED_TRACE(std::string(s.what) + " on " + shape.what + ", " + in.what);
                std::unique_ptr<Engine> e = open(s, shape, false);
                e->setSafeArea(in.area);
                namespace ad = packs::adlayout;
                // Top-left origin, as the adverts place themselves.
                std::vector<std::pair<const char*, Rect>> layers = {
                    {"the interstitial's close control", ad::closeControl(shape.size, in.area)},
                    {"the video's skip control", ad::skipControl(shape.size, in.area)},
                };
                const Rect banner =
                    ad::bannerRect(packs::AdSize::SmartBanner, packs::AdPosition::Top, shape.size, in.area);
                if (s.banner) {
                    layers.push_back({"the top banner", banner});
                    e->setReservedArea({.top = in.area.top + banner.height});
                }
                const Rect safe{in.area.left, in.area.top, shape.size.x - in.area.left - in.area.right,
                                shape.size.y - in.area.top - in.area.bottom};
                std::vector<UiElement> elements;
                UiSystem::layout(e->world(), shape.size, elements);
                for (const auto& [what, r] : layers) {
                    EXPECT_TRUE(inside(r, safe)) << what << " leaves the safe area";
                    for (const UiElement& el : elements) {
                        if (!touchable(*el.object)) continue;
                        const Rect topLeft{el.screen.x, shape.size.y - el.screen.y - el.screen.height,
                                           el.screen.width, el.screen.height};
                        EXPECT_FALSE(overlap(r, topLeft))
                            << what << " lies over " << e->world().pathOf(*el.object);
                    }
                }
            }
        }
    }
}

// FIRE, pressed in a hurry, keeps a gap from every other control of the mission's HUD on every
// shape, so a thumb aimed at it does not step the power instead.
TEST_F(TouchTargets, FireStandsApartFromTheOtherControls) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.what);
        std::unique_ptr<Engine> e = open(kScreens[6], shape, false); // simple controls
        std::vector<UiElement> elements;
        UiSystem::layout(e->world(), shape.size, elements);
        const SceneObject* fire = e->world().findByPath("HUD/FireButton");
        ASSERT_NE(fire, nullptr);
        const auto f = UiSystem::screenRectOf(e->world(), *fire, shape.size);
        ASSERT_TRUE(f.has_value());
        for (const UiElement& el : elements) {
            if (el.object == fire || !touchable(*el.object)) continue;
            const Rect& r = el.screen;
            const float dx = std::max({0.0f, r.x - (f->x + f->width), f->x - (r.x + r.width)});
            const float dy = std::max({0.0f, r.y - (f->y + f->height), f->y - (r.y + r.height)});
            const float gap = std::max(dx, dy);
            EXPECT_GE(gap, mm(4, shape.dpi))
                << e->world().pathOf(*el.object) << " is " << gap / shape.dpi * 25.4f << " mm from FIRE";
        }
    }
}

// The buttons of one group line up on every shape: each shares a row (its vertical centre) or
// a column (its horizontal centre or its left edge) with another of the group, so none strays
// from the others into a corner of its own.
TEST_F(TouchTargets, TheButtonsOfAGroupLineUpOnEveryShape) {
    struct Group {
        const char* what;
        const char* scene;
        const char* show; // the panel opened first, if any
        std::vector<const char*> members;
    };
    const std::vector<Group> groups = {
        {"settings switches",
         "MainMenu",
         "Canvas/Settings",
         {"Canvas/Settings/Panel/Controls", "Canvas/Settings/Panel/Graphics",
          "Canvas/Settings/Panel/FrameCap", "Canvas/Settings/Panel/AimArc"}},
        {"main menu column",
         "MainMenu",
         nullptr,
         {"Canvas/Main/Play", "Canvas/Main/Help", "Canvas/Main/Settings"}},
        {"main menu links",
         "MainMenu",
         nullptr,
         {"Canvas/Main/More", "Canvas/Main/Rate", "Canvas/Main/Share"}},
        {"gun cards",
         "StoreController",
         nullptr,
         {"Canvas/Guns/Gun1", "Canvas/Guns/Gun2", "Canvas/Guns/Gun3", "Canvas/Guns/Gun4"}},
        {"mission cards",
         "Levels",
         nullptr,
         {"Canvas/Cards/Mission1", "Canvas/Cards/Mission2", "Canvas/Cards/Mission3",
          "Canvas/Cards/Mission4"}},
    };
    auto near = [](float a, float b) { return std::fabs(a - b) <= 0.5f; };
    for (const Shape& shape : kShapes) {
        for (const Group& g : groups) {
            SCOPED_TRACE(std::string(g.what) + " on " + shape.what);
            Screen s{g.what, g.scene, {}, true};
            if (g.show) s.show.push_back(g.show);
            std::unique_ptr<Engine> e = open(s, shape);
            std::vector<Rect> rects;
            for (const char* path : g.members) {
                const SceneObject* o = e->world().findByPath(path);
                const auto r = o ? UiSystem::screenRectOf(e->world(), *o, shape.size) : std::nullopt;
                EXPECT_TRUE(r.has_value()) << path;
                rects.push_back(r.value_or(Rect{}));
            }
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const Rect& a = rects[i];
                bool lined = false;
                for (std::size_t j = 0; j < rects.size() && !lined; ++j) {
                    const Rect& b = rects[j];
                    lined = j != i && (near(a.y + a.height / 2, b.y + b.height / 2) ||
                                       near(a.x + a.width / 2, b.x + b.width / 2) || near(a.x, b.x));
                }
                EXPECT_TRUE(lined) << g.members[i] << " at (" << a.x << ", " << a.y << ") " << a.width
                                   << " x " << a.height << " lines up with no other of its group";
            }
        }
    }
}

// Held upright, every screen is covered by the turn-your-phone prompt and the game waits (no
// game time passes) until the phone is turned back.
TEST_F(TouchTargets, UprightScreensAskToTurnThePhoneAndTheGameWaits) {
    const std::vector<Shape> upright = {{"1080 x 2400 upright", {1080, 2400}, 400},
                                        {"720 x 1280 upright", {720, 1280}, 320}};
    for (const Shape& shape : upright) {
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.what) + " on " + shape.what);
            std::unique_ptr<Engine> e = open(s, shape, false);
            e->frame(1.0 / 60);
            EXPECT_TRUE(e->portraitPrompt().showing());
            EXPECT_TRUE(e->suspended());
            const double before = e->clock().nowPrecise();
            for (int i = 0; i < 30; ++i) e->frame(1.0 / 60);
            EXPECT_EQ(e->clock().nowPrecise(), before);
            e->setScreenSize({shape.size.y, shape.size.x});
            for (int i = 0; i < 2; ++i) e->frame(1.0 / 60);
            EXPECT_FALSE(e->portraitPrompt().showing());
            EXPECT_FALSE(e->suspended());
        }
    }
}

} // namespace
