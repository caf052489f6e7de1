#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"
#include "engine/input/InputScript.h"
#include "engine/ui/Gui.h"

using namespace engine;

namespace {

// The aiming sliders as a mission draws them: left end 4, right end -4; top 4, bottom -4.
class TestGuiSliders : public Component {
public:
    GuiSkin sk;
    float horSliderValue = 0;
    float verSliderValue = 0;
    // Both lists grow by one entry per pass, not per frame. The engine test empties them before
    // each frame to see that frame's passes alone.
    std::vector<GuiPassKind> passes;
    std::vector<float> horAfterEachPass;

    void onGui(Gui& gui) override {
        const float w = gui.screenWidth(), h = gui.screenHeight();
        gui.setSkin(sk);
        horSliderValue =
            gui.horizontalSlider({0.01f * w, 0.95f * h, 0.4f * w, 0.1f * h}, horSliderValue, 4, -4);
        verSliderValue =
            gui.verticalSlider({0.95f * w, 0.25f * h, 0.1f * w, 0.4f * h}, verSliderValue, 4, -4);
        passes.push_back(gui.pass());
        horAfterEachPass.push_back(horSliderValue);
    }
};
ENGINE_COMPONENT(TestGuiSliders) {
    ENGINE_FIELD(sk);
}
void registerSliders(ComponentRegistry& r) {
    ENGINE_REGISTER(r, TestGuiSliders);
}

// Finds no element by name. The script used here gives its drags in screen coordinates and needs
// none.
struct NoUi final : UiLocator {
    std::optional<Vec2> screenPointOf(std::string_view) const override { return std::nullopt; }
};

// One Gui driven pass by pass, as the engine does in a frame.
struct Passes {
    Gui gui;
    explicit Passes(Vec2 screen = {1000, 500}) { gui.beginFrame(screen); }
    void input(int finger, PointerPhase phase, Vec2 at) {
        gui.beginPass(GuiPassKind::Input, {finger, phase, at});
    }
    void repaint() { gui.beginPass(GuiPassKind::Repaint); }
};

// ---- Slider values -----------------------------------------------------------------------

TEST(GuiSlider, EndsAndMiddleGiveTheirValues) {
    // 200 × 20 at (100, 50): a 20-pixel thumb, so the thumb centre travels from x 110 to 290.
    const Rect horizontal{100, 50, 200, 20};
    const Rect vertical{400, 100, 20, 200};
    struct Case {
        float along; // pixels from the slider's start
        float expected;
    };
    const Case cases[] = {{0, 4}, {10, 4}, {100, 0}, {190, -4}, {199, -4}, {55, 2}};
    for (const Case& c : cases) {
        Passes p;
        p.input(0, PointerPhase::Began, {horizontal.x + c.along, 60});
        EXPECT_FLOAT_EQ(p.gui.horizontalSlider(horizontal, 0, 4, -4), c.expected)
            << "horizontal at " << c.along;
        p.input(1, PointerPhase::Began, {410, vertical.y + c.along});
        p.gui.horizontalSlider(horizontal, 0, 4, -4);
        EXPECT_FLOAT_EQ(p.gui.verticalSlider(vertical, 0, 4, -4), c.expected) << "vertical at " << c.along;
    }
}

TEST(GuiSlider, ValueIsKeptWithinTheRangeWhicheverWayItRuns) {
    Passes p;
    p.repaint();
    EXPECT_EQ(p.gui.horizontalSlider({0, 0, 100, 10}, 9, 4, -4), 4);
    EXPECT_EQ(p.gui.horizontalSlider({0, 0, 100, 10}, -9, 4, -4), -4);
    EXPECT_EQ(p.gui.horizontalSlider({0, 0, 100, 10}, 0.5f, 0, 1), 0.5f);
    EXPECT_EQ(p.gui.verticalSlider({0, 0, 10, 100}, std::nanf(""), 4, -4), 4)
        << "not a number: the start value";
    EXPECT_EQ(p.gui.horizontalSlider({0, 0, 100, 10}, 3, 2, 2), 2) << "an empty range";
}

TEST(GuiSlider, DragFollowsTheFingerThatWentDownOnItAndOnlyThatOne) {
    const Rect r{0, 0, 110, 10}; // 10-pixel thumb: 100 pixels of travel, 0 at the left, 100 at the right
    Passes p;
    float v = 50;
    p.input(0, PointerPhase::Began, {500, 5}); // elsewhere: not ours
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 50);
    EXPECT_FALSE(p.gui.eventUsed());

    // The thumb's centre runs from x 5 to 105, so the value is x - 5: pressing at 25 gives 20. The
    // thumb jumps to the finger at once, without waiting for a move.
    p.input(1, PointerPhase::Began, {25, 5});
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 20);
    EXPECT_TRUE(p.gui.eventUsed());

    p.input(0, PointerPhase::Moved, {80, 5}); // another finger moving over it
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 20);

    // Once held, only the position along the slider counts. y 300 is far below it, yet x 65 gives
    // 60; in the next step x -40 stops at the start value 0.
    p.input(1, PointerPhase::Moved, {65, 300}); // outside, still held
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 60);
    p.input(1, PointerPhase::Moved, {-40, 5});
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 0);
    p.input(1, PointerPhase::Ended, {95, 5}); // where it lifts counts
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 90);

    // Finger 1 is over the slider again, but a move without a new press must not take hold: x 15
    // would give 10.
    p.input(1, PointerPhase::Moved, {15, 5}); // let go: no longer follows
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 90);
}

TEST(GuiSlider, CancelledDragKeepsTheLastValueAndLetsGo) {
    const Rect r{0, 0, 110, 10};
    Passes p;
    p.input(0, PointerPhase::Began, {35, 5});
    float v = p.gui.horizontalSlider(r, 0, 0, 100);
    // Unlike a release, a cancel ignores its own position: x 100 would give 95, but the 30 from
    // the press at 35 stays. The move after it shows that the finger is no longer held.
    p.input(0, PointerPhase::Cancelled, {100, 5});
    v = p.gui.horizontalSlider(r, v, 0, 100);
    EXPECT_FLOAT_EQ(v, 30);
    p.input(0, PointerPhase::Moved, {100, 5});
    EXPECT_FLOAT_EQ(p.gui.horizontalSlider(r, v, 0, 100), 30);
}

// Both sliders have the same rectangle, so position cannot tell them apart. The first call uses up
// the press and gets 50, the second keeps its 0, and in the next pass the move to 105 again goes
// to the first alone.
TEST(GuiSlider, OverlappingSlidersTheFirstCalledTakesThePointer) {
    const Rect r{0, 0, 110, 10};
    Passes p;
    p.input(0, PointerPhase::Began, {55, 5});
    EXPECT_EQ(p.gui.horizontalSlider(r, 0, 0, 100), 50);
    EXPECT_EQ(p.gui.horizontalSlider(r, 0, 0, 100), 0);
    p.input(0, PointerPhase::Moved, {105, 5});
    EXPECT_EQ(p.gui.horizontalSlider(r, 50, 0, 100), 100);
    EXPECT_EQ(p.gui.horizontalSlider(r, 0, 0, 100), 0);
}

TEST(GuiSlider, ANewPressFreesAFingerWhoseSliderWentAway) {
    const Rect a{0, 0, 110, 10}, b{0, 100, 110, 10};
    Passes p;
    p.input(0, PointerPhase::Began, {55, 5});
    p.gui.horizontalSlider(a, 0, 0, 100);
    // The slider is no longer drawn; its release never reaches it. The next press lands on b.
    p.input(0, PointerPhase::Ended, {55, 5});
    // The release went by in a pass without any slider call, so finger 0 may still count as held
    // by the first slider. A new press has to clear that, or b would not respond to it.
    p.input(0, PointerPhase::Began, {55, 105});
    EXPECT_EQ(p.gui.horizontalSlider(b, 0, 0, 100), 50);
}

// ---- Drawing and the skin ----------------------------------------------------------------

TEST(GuiSlider, RepaintDrawsTrackThenThumbInTheSkinsLooks) {
    GuiSkin skin;
    skin.horizontalTrack = {{0.1f, 0.2f, 0.3f}, 0.5f, {"textures/track.png"}};
    skin.horizontalThumb = {{1, 0, 0}, 1, {}};
    skin.verticalThumb = {{0, 1, 0}, 1, {}};
    // The length along the slider, for both directions. With a slider 120 long it leaves 100
    // pixels of travel.
    skin.thumbLength = 20;
    Passes p;
    p.gui.beginPass(GuiPassKind::Layout);
    p.gui.setSkin(skin);
    p.gui.horizontalSlider({0, 0, 120, 10}, 0, 4, -4);
    EXPECT_TRUE(p.gui.textureDraws().empty()) << "only the repaint pass draws";

    p.repaint();
    // Has to be set again: the skin given in the layout pass does not carry over.
    p.gui.setSkin(skin);
    p.gui.horizontalSlider({0, 0, 120, 10}, 2, 4, -4); // a quarter of the way: thumb at 25 of 100
    p.gui.verticalSlider({0, 0, 10, 120}, -4, 4, -4);  // the bottom
    const auto& d = p.gui.textureDraws();
    // Two draws for each slider, track before thumb, in the order of the calls: 0 and 1 are the
    // horizontal one's, 2 and 3 the vertical one's.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].rect, (Rect{0, 0, 120, 10}));
    EXPECT_EQ(d[0].texture.name, "textures/track.png");
    EXPECT_EQ(d[0].alpha, 0.5f);
    EXPECT_EQ(d[1].rect, (Rect{25, 0, 20, 10}));
    EXPECT_TRUE(approxEqual(d[1].color, {1, 0, 0}));
    // -4 is the end value, so the thumb has gone the full 100 pixels down, and its length of 20
    // now runs along y.
    EXPECT_EQ(d[3].rect, (Rect{0, 100, 10, 20}));
    EXPECT_TRUE(approxEqual(d[3].color, {0, 1, 0}));

    // The next pass starts with the default skin: a square thumb, the default look.
    p.repaint();
    p.gui.horizontalSlider({0, 0, 120, 10}, 4, 4, -4);
    EXPECT_EQ(p.gui.textureDraws().back().rect, (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(p.gui.textureDraws().back().color.exactlyEquals(GuiSkin{}.horizontalThumb.color));
}

// ---- Through the engine: passes per frame, scripted drags, skins from scene data -----------

TEST(GuiSliderInEngine, ScriptedDragMovesTheSlidersOverTheFrames) {
    Engine e(EngineConfig{.seed = 1,
                          .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets",
                          .screenSize = {1000, 500},
                          .components = {registerSliders}});
    auto& s = e.world().createObject("Sliders").addComponent<TestGuiSliders>();
    // Horizontal: 400 × 50 at (10, 475), thumb 50 wide: travel from x 35 to 385.
    // From the right end to the left end over 0.05 s, then the vertical one down to its bottom.
    ScriptedInput script(parseInputScript("0 drag 400 480 20 480 0.05\n"
                                          "0.1 drag 1000 130 1000 400 0.02\n",
                                          "drag.txt"));
    NoUi ui;
    std::vector<float> hor;
    double t = 0;
    for (int i = 0; i < 12; ++i, t += 1.0 / 60) {
        s.passes.clear();
        s.horAfterEachPass.clear();
        FrameInput in = script.next(t, 1.0 / 60, ui);
        const std::size_t events = in.pointers.size();
        e.frame(1.0 / 60, std::move(in));
        ASSERT_EQ(s.passes.size(), events + 2) << "layout, one per event, repaint";
        EXPECT_EQ(s.passes.front(), GuiPassKind::Layout);
        EXPECT_EQ(s.passes.back(), GuiPassKind::Repaint);
        hor.push_back(s.horSliderValue);
        if (i == 0) {
            EXPECT_EQ(s.horAfterEachPass.front(), 0) << "the layout pass changes nothing";
            EXPECT_EQ(s.horSliderValue, -4) << "went down at the right end";
        }
    }
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_GT(hor[i], hor[i - 1]) << "moving left raises the value, frame " << i;
    EXPECT_EQ(s.horSliderValue, 4) << "released at the left end";
    EXPECT_EQ(s.verSliderValue, -4) << "dragged to the bottom";
    EXPECT_TRUE(script.done());
}

TEST(GuiSliderInEngine, SkinIsReadFromSceneData) {
    Engine e(EngineConfig{.seed = 1,
                          .assetsDir = std::string(SALVO_SOURCE_DIR) + "/tests/assets",
                          .components = {registerSliders}});
    SceneObject& o = e.world().createObject("Sliders");
    const ComponentType& type = *e.components().find<TestGuiSliders>();
    const FieldInfo& sk = *type.field("sk");
    struct NoLoad final : LoadContext {
        void deferObject(std::string, std::function<std::string(SceneObject*)>) override {}
        std::string loadTemplate(const std::string&, TemplateRef&) override { return "no templates"; }
        std::string checkAsset(AssetKind, const std::string& name) override {
            return name == "textures/missing.png" ? "no asset" : "";
        }
        const ComponentRegistry& components() const override { return *registry; }
        const ComponentRegistry* registry;
    } ctx;
    ctx.registry = &e.components();
    auto& c = o.addComponent<TestGuiSliders>();

    Value look = Value::object();
    look.set("color", Value::array({Value::number(0.5), Value::number(0.25), Value::integer(1)}));
    look.set("texture", Value::string("textures/thumb.png"));
    Value skin = Value::object();
    skin.set("horizontalThumb", look);
    skin.set("thumbLength", Value::integer(30));
    ASSERT_EQ(sk.read(c, skin, ctx), "");
    EXPECT_TRUE(approxEqual(c.sk.horizontalThumb.color, {0.5f, 0.25f, 1}));
    EXPECT_EQ(c.sk.horizontalThumb.texture.name, "textures/thumb.png");
    EXPECT_EQ(c.sk.thumbLength, 30);
    EXPECT_EQ(c.sk.verticalTrack, GuiSkin{}.verticalTrack) << "what is left out keeps its default";

    struct Bad {
        const char* key;
        Value value;
        const char* says;
    };
    Value badTexture = Value::object();
    badTexture.set("texture", Value::string("textures/missing.png"));
    Value badKey = Value::object();
    badKey.set("colour", Value::array());
    const Bad bad[] = {
        {"horizontalKnob", Value::object(), "unknown skin key \"horizontalKnob\""},
        {"thumbLength", Value::number(-1), "thumbLength: expected 0 or more"},
        {"verticalThumb", badTexture, "verticalThumb.texture: no asset"},
        {"verticalTrack", badKey, "unknown key \"colour\""},
    };
    for (const Bad& b : bad) {
        Value v = Value::object();
        v.set(b.key, b.value);
        EXPECT_NE(sk.read(c, v, ctx).find(b.says), std::string::npos) << b.key << ": " << sk.read(c, v, ctx);
    }
    EXPECT_EQ(sk.read(c, Value::string("skin"), ctx), "expected a skin object, got a string");
}

} // namespace
