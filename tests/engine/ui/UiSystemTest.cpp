// The retained UI through the null backends: layout on a scaling canvas, hit testing (the
// topmost element wins), the order of press, release and click, and sliders dragged by a finger.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiCompact.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiTextureElement.h"

using namespace engine;

namespace {

// A 1280 x 720 screen and a canvas of the same reference size, so canvas units are pixels.
struct UiFixture : ::testing::Test {
    Engine e{EngineConfig{.seed = 1, .screenSize = {1280, 720}}};
    SceneObject* canvas = nullptr;
    std::vector<std::string> events;

    UiFixture() {
        canvas = &e.world().createObject("Canvas");
        canvas->addComponent<UiCanvas>().referenceResolution = {1280, 720};
    }

    // An element whose rect is (x, y, w, h) in pixels from the parent's bottom-left corner.
    SceneObject& element(const char* name, Rect r, SceneObject* parent = nullptr) {
        SceneObject& o = e.world().createObject(name, &(parent ? parent : canvas)->transform());
        UiRect& rect = o.addComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.pivot = {0, 0};
        rect.position = {r.x, r.y};
        rect.size = {r.width, r.height};
        return o;
    }
    UiButton& button(const char* name, Rect r, SceneObject* parent = nullptr) {
        UiButton& b = element(name, r, parent).addComponent<UiButton>();
        std::string n = name;
        b.onPointerDown.addListener([this, n] { events.push_back(n + ":down"); });
        b.onPointerUp.addListener([this, n] { events.push_back(n + ":up"); });
        b.onClick.addListener([this, n] { events.push_back(n + ":click"); });
        return b;
    }
    // Screen points are from the top-left, the rects above from the bottom-left.
    static PointerEvent at(PointerPhase phase, float x, float yFromBottom, int finger = 0) {
        return {finger, phase, {x, 720 - yFromBottom}};
    }
    void frame(std::vector<PointerEvent> pointers) {
        FrameInput in;
        in.pointers = std::move(pointers);
        e.frame(1.0 / 60, std::move(in));
    }
};

using UiInput = UiFixture;

TEST_F(UiInput, ClickOnlyOnReleaseOverTheElementPressed) {
    button("A", {100, 100, 200, 80});
    button("B", {400, 100, 200, 80});

    frame({at(PointerPhase::Began, 150, 120)});
    EXPECT_EQ(events, (std::vector<std::string>{"A:down"})) << "a press is reported at once, a click is not";
    frame({at(PointerPhase::Stationary, 150, 120)});
    frame({at(PointerPhase::Ended, 160, 130)});
    EXPECT_EQ(events, (std::vector<std::string>{"A:down", "A:up", "A:click"}));

    events.clear();
    frame({at(PointerPhase::Began, 150, 120), at(PointerPhase::Moved, 450, 120),
           at(PointerPhase::Ended, 450, 120)});
    EXPECT_EQ(events, (std::vector<std::string>{"A:down", "A:up"})) << "released over B: no click anywhere";

    events.clear();
    frame({at(PointerPhase::Began, 350, 120), at(PointerPhase::Ended, 450, 120)});
    EXPECT_TRUE(events.empty()) << "pressed off every button, released over B";

    events.clear();
    frame({at(PointerPhase::Began, 450, 120), at(PointerPhase::Cancelled, 450, 120)});
    EXPECT_EQ(events, (std::vector<std::string>{"B:down", "B:up"})) << "a cancelled touch never clicks";
}

TEST_F(UiInput, TopmostElementTakesThePointer) {
    button("Under", {100, 100, 300, 300});
    button("Over", {200, 200, 300, 300}); // a later sibling draws on top
    frame({at(PointerPhase::Began, 250, 250), at(PointerPhase::Ended, 250, 250)});
    frame({at(PointerPhase::Began, 150, 150), at(PointerPhase::Ended, 150, 150)});
    EXPECT_EQ(events, (std::vector<std::string>{"Over:down", "Over:up", "Over:click", "Under:down",
                                                "Under:up", "Under:click"}));

    // A canvas with a higher sort order is on top, whatever the creation order.
    events.clear();
    SceneObject& popup = e.world().createObject("Popup");
    popup.addComponent<UiCanvas>().referenceResolution = {1280, 720};
    popup.getComponent<UiCanvas>()->sortOrder = 5;
    SceneObject& panel = element("Panel", {0, 0, 1280, 720}, &popup);
    panel.addComponent<UiImage>(); // takes pointers: nothing below it is reachable
    frame({at(PointerPhase::Began, 250, 250), at(PointerPhase::Ended, 250, 250)});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(UiSystem::pointerOverUi(e.world(), {640, 360}, e.screenSize()));

    // An image that lets pointers through blocks nothing.
    panel.getComponent<UiImage>()->raycastTarget = false;
    frame({at(PointerPhase::Began, 250, 250), at(PointerPhase::Ended, 250, 250)});
    EXPECT_EQ(events, (std::vector<std::string>{"Over:down", "Over:up", "Over:click"}));

    // A hidden canvas takes nothing either.
    events.clear();
    panel.getComponent<UiImage>()->raycastTarget = true;
    popup.setActive(false);
    frame({at(PointerPhase::Began, 250, 250), at(PointerPhase::Ended, 250, 250)});
    EXPECT_EQ(events, (std::vector<std::string>{"Over:down", "Over:up", "Over:click"}));
}

TEST_F(UiInput, ALabelOnAButtonHandsThePointerToTheButton) {
    UiButton& b = button("Fire", {100, 100, 200, 80});
    SceneObject& label = element("Label", {0, 0, 200, 80}, &b.object());
    label.addComponent<UiText>().raycastTarget = true;
    frame({at(PointerPhase::Began, 150, 120), at(PointerPhase::Ended, 150, 120)});
    EXPECT_EQ(events, (std::vector<std::string>{"Fire:down", "Fire:up", "Fire:click"}));
}

TEST_F(UiInput, DisabledAndHiddenButtonsTakeNoPress) {
    UiButton& b = button("A", {100, 100, 200, 80});
    b.interactable = false;
    frame({at(PointerPhase::Began, 150, 120), at(PointerPhase::Ended, 150, 120)});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(b.tint().exactlyEquals(b.disabledTint));
    EXPECT_FLOAT_EQ(b.tintAlpha(), b.disabledAlpha);

    b.interactable = true;
    frame({at(PointerPhase::Began, 150, 120)});
    EXPECT_TRUE(b.pressed());
    EXPECT_TRUE(b.tint().exactlyEquals(b.pressedTint));
    EXPECT_TRUE(UiSystem::fingerClaimed(e.world(), 0));
    EXPECT_FALSE(UiSystem::fingerClaimed(e.world(), 1));
    b.object().setActive(false); // hidden mid-press: the press is dropped, no click later
    frame({at(PointerPhase::Ended, 150, 120)});
    b.object().setActive(true);
    frame({});
    EXPECT_EQ(events, (std::vector<std::string>{"A:down"}));
    EXPECT_FALSE(b.pressed());
}

TEST_F(UiInput, FingersAreTrackedApart) {
    button("A", {100, 100, 200, 80});
    button("B", {400, 100, 200, 80});
    frame({at(PointerPhase::Began, 150, 120, 1), at(PointerPhase::Began, 450, 120, 2)});
    frame({at(PointerPhase::Ended, 450, 120, 1)}); // finger 1 lifts over B: A was its button
    frame({at(PointerPhase::Ended, 450, 120, 2)});
    EXPECT_EQ(events, (std::vector<std::string>{"A:down", "B:down", "A:up", "B:up", "B:click"}));
}

TEST_F(UiInput, ScriptedPressesStillReachButtonsWithNoLayout) {
    SceneObject& o = e.world().createObject("Bare", &canvas->transform());
    UiButton& b = o.addComponent<UiButton>();
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    e.queueUiPress(&o, true);
    e.queueUiPress(&o, false);
    frame({at(PointerPhase::Began, 640, 360), at(PointerPhase::Ended, 640, 360)});
    EXPECT_EQ(clicks, 1) << "the queued press clicks; the pointer finds no laid-out element";
}

TEST_F(UiInput, SliderFollowsTheFingerWithinItsRange) {
    SceneObject& o = element("Power", {100, 100, 400, 40});
    UiSlider& s = o.addComponent<UiSlider>();
    s.minValue = 10;
    s.maxValue = 20;
    std::vector<double> changes;
    s.onValueChanged.addListener([&](const OpArg& a) { changes.push_back(std::get<double>(a)); });
    SceneObject& fill = element("Fill", {0, 0, 0, 0}, &o);
    s.fillRect = &fill;

    frame({at(PointerPhase::Began, 200, 120)}); // a quarter along
    EXPECT_FLOAT_EQ(s.value(), 12.5f);
    EXPECT_TRUE(s.dragging());
    frame({at(PointerPhase::Moved, 900, 300)}); // far past the right end, and off the slider
    EXPECT_FLOAT_EQ(s.value(), 20);
    EXPECT_FLOAT_EQ(fill.getComponent<UiRect>()->anchorMax.x, 1) << "the fill follows the value";
    frame({at(PointerPhase::Moved, 300, 120, 7)}); // another finger moves nothing
    EXPECT_FLOAT_EQ(s.value(), 20);
    frame({at(PointerPhase::Moved, -50, 120), at(PointerPhase::Ended, -50, 120)});
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_FALSE(s.dragging());
    frame({at(PointerPhase::Moved, 300, 120)}); // lifted: moving on changes nothing
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_EQ(changes, (std::vector<double>{12.5, 20, 10}));

    s.wholeNumbers = true;
    frame({at(PointerPhase::Began, 250, 120), at(PointerPhase::Ended, 250, 120)}); // 37.5 % along: 13.75
    EXPECT_FLOAT_EQ(s.value(), 14);
    s.interactable = false;
    frame({at(PointerPhase::Began, 500, 120), at(PointerPhase::Ended, 500, 120)});
    EXPECT_FLOAT_EQ(s.value(), 14);
}

TEST(UiSlider, SetValueKeepsWithinTheRangeWhicheverWayItIsGiven) {
    Engine e;
    UiSlider& s = e.world().createObject("s").addComponent<UiSlider>();
    s.minValue = 5;
    s.maxValue = 1; // given backwards
    s.setValue(9);
    EXPECT_FLOAT_EQ(s.value(), 5);
    s.setValue(-3);
    EXPECT_FLOAT_EQ(s.value(), 1);
    s.setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(s.value(), 1);
}

using UiLayout = UiFixture;

TEST_F(UiLayout, CanvasScalesFromItsReferenceResolution) {
    struct Case {
        Vec2 screen, reference;
        float match, factor;
    };
    const Case cases[] = {
        {{1600, 1200}, {800, 600}, 0.5f, 2}, // twice the size each way
        {{1600, 300}, {800, 600}, 0.5f, 1},  // twice as wide, half as high: the log-space blend keeps 1
        {{1600, 300}, {800, 600}, 0, 2},     // follows the width
        {{1600, 300}, {800, 600}, 1, 0.5f},  // follows the height
        {{940, 470}, {940, 940}, 1, 0.5f},
    };
    for (const Case& c : cases) {
        UiCanvas& cv = *canvas->getComponent<UiCanvas>();
        cv.referenceResolution = c.reference;
        cv.matchWidthOrHeight = c.match;
        EXPECT_NEAR(cv.scaleFactor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UiLayout, AnchorsPivotAndScalePlaceElementsOnTheScreen) {
    UiCanvas& cv = *canvas->getComponent<UiCanvas>();
    cv.referenceResolution = {640, 360}; // the 1280 x 720 screen doubles everything
    SceneObject& corner = element("Corner", {});
    UiRect& r = *corner.getComponent<UiRect>();
    r.anchorMin = r.anchorMax = {1, 1}; // top-right corner, hanging inward
    r.pivot = {1, 1};
    r.position = {-10, -20};
    r.size = {100, 50};
    SceneObject& stretch = element("Stretch", {}, &corner);
    UiRect& s = *stretch.getComponent<UiRect>();
    s.anchorMin = {0, 0};
    s.anchorMax = {1, 0.5f}; // the lower half of its parent, less 10 each side
    s.size = {-20, 0};
    s.pivot = {0.5f, 0.5f};

    std::vector<UiElement> out;
    UiSystem::layout(e.world(), e.screenSize(), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].object, &corner);
    EXPECT_EQ(out[0].screen, (Rect{1280 - 20 - 200, 720 - 40 - 100, 200, 100}));
    EXPECT_EQ(out[1].screen, (Rect{1060 + 20, 580, 160, 50}));

    // Element scale shrinks about the pivot (the top-right corner) and carries to the children.
    corner.transform().setLocalScale({0.5f, 0.5f, 1});
    UiSystem::layout(e.world(), e.screenSize(), out);
    EXPECT_EQ(out[0].screen, (Rect{1260 - 100, 680 - 50, 100, 50}));
    EXPECT_EQ(out[1].screen, (Rect{1160 + 10, 630, 80, 25}));
    EXPECT_FLOAT_EQ(out[1].pixelScale.x, 1);

    // Only the width: a loading bar at three quarters.
    corner.transform().setLocalScale({0.75f, 1, 1});
    UiSystem::layout(e.world(), e.screenSize(), out);
    EXPECT_EQ(out[0].screen, (Rect{1260 - 150, 580, 150, 100}));
    EXPECT_EQ(UiSystem::screenRectOf(e.world(), corner, e.screenSize()), out[0].screen);
    corner.setActive(false);
    EXPECT_EQ(UiSystem::screenRectOf(e.world(), corner, e.screenSize()), std::nullopt);
}

TEST(UiTextureElement, PixelInsetOffsetsFromANormalisedScreenPoint) {
    Engine e;
    SceneObject& o = e.world().createObject("border");
    o.transform().setPosition({0.5f, 0.25f, 0});
    UiTextureElement& t = o.addComponent<UiTextureElement>();
    t.pixelInset = {-50, -20, 100, 40};
    EXPECT_EQ(t.screenRect({1280, 720}), (Rect{590, 160, 100, 40}));

    // Anchored on an element, it centres there, and shows only while that element does (the
    // Target View's crosshair, while the radar hides the HUD).
    SceneObject& canvas = e.world().createObject("Canvas");
    canvas.addComponent<UiCanvas>().referenceResolution = {1280, 720};
    SceneObject& view = e.world().createObject("View", &canvas.transform());
    UiRect& r = view.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    r.size = {200, 100};
    t.anchor = &view;
    EXPECT_EQ(t.screenRect({1280, 720}), (Rect{1180 - 50, 670 - 20, 100, 40}));
    canvas.setActive(false);
    const Rect hidden = t.screenRect({1280, 720});
    EXPECT_TRUE(hidden.width <= 0 && hidden.height <= 0) << hidden.x << ", " << hidden.y;
}

} // namespace

// A dense small screen: canvas units keep a size in millimetres, an element with a compact
// placement takes it below its thresholds, and one element's rectangle alone is what the whole
// layout gives it (cameras and screen textures follow elements through it).
TEST_F(UiFixture, DensityFloorsTheCanvasScaleAndNarrowCanvasesFold) {
    auto& c = *canvas->getComponent<UiCanvas>();
    c.minUnitMillimetres = 0.1f;
    struct Case {
        Vec2 screen;
        float dpi;
        float scale;
    };
    // 0.1 mm at 254 dpi is one pixel; with no density known only the fit counts.
    for (const Case& k : {Case{{1280, 720}, 0, 1}, Case{{640, 360}, 0, 0.5f}, Case{{640, 360}, 254, 1},
                          Case{{2560, 1440}, 254, 2}, Case{{640, 360}, 9999, 0.5f}}) {
        e.setDpi(k.dpi);
        EXPECT_NEAR(c.scaleFactor(k.screen), k.scale, 1e-4f) << k.screen.x << " at " << k.dpi;
    }
    e.setDpi(254);
    SceneObject& bar = element("Bar", {10, 20, 1000, 100});
    bar.transform().setLocalScale({1, 1, 1});
    auto& fold = bar.addComponent<UiCompact>();
    fold.belowWidth = 1100;
    fold.anchorMin = fold.anchorMax = fold.pivot = {0, 0};
    fold.position = {5, 5};
    fold.size = {400, 80};
    fold.scale = 0.5f;
    SceneObject& inner = element("Inner", {100, 10, 50, 20}, &bar);
    struct Fold {
        Vec2 screen;
        Rect bar, inner;
    };
    // 1280 wide: 1280 units, unfolded. 640 at 254 dpi: 640 units, folded and halved about
    // its pivot (the bottom-left corner).
    for (const Fold& f : {Fold{{1280, 720}, {10, 20, 1000, 100}, {110, 30, 50, 20}},
                          Fold{{640, 360}, {5, 5, 200, 40}, {55, 10, 25, 10}}}) {
        e.setScreenSize(f.screen);
        std::vector<UiElement> all;
        UiSystem::layout(e.world(), f.screen, all);
        for (auto [o, want] : {std::pair<SceneObject*, Rect>{&bar, f.bar}, {&inner, f.inner}}) {
            const Rect got = *UiSystem::screenRectOf(e.world(), *o, f.screen);
            EXPECT_NEAR(got.x, want.x, 1e-3f) << o->name() << " at " << f.screen.x;
            EXPECT_NEAR(got.y, want.y, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
            EXPECT_EQ(got, o->getComponent<UiRect>()->screenRect())
                << "the element alone, as the whole layout";
        }
    }
    inner.setActive(false);
    EXPECT_FALSE(UiSystem::screenRectOf(e.world(), inner, {640, 360}).has_value());
}
