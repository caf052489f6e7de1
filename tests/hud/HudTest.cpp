// What the player sees on top of a mission: the gun's health pips, the floating health bars,
// the camera border, the screen-scaled textures and the radar camera.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTextureElement.h"
#include "hud/CamBorder.h"
#include "hud/HealthBar.h"
#include "hud/HealthController.h"
#include "hud/RadarCamera.h"
#include "hud/guiTextureset.h"
#include "packs/aircombat/RadarOverlay.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

class Hud : public ::testing::Test {
public:
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
    }
    std::size_t draws() { return e.gui().textureDraws().size(); }

    std::unique_ptr<Engine> eOwner = withGame({.screenSize = {1280, 720}});
    Engine& e = *eOwner;
};

} // namespace

TEST(HealthPips, BandsIncludeTheirLowerBound) {
    struct Case {
        float percent;
        int empty;
    };
    const Case cases[] = {{100, 0},   {96, 0}, {95.9f, 1}, {90, 1},     {89.9f, 2},
                          {50, 5},    {15, 9}, {10, 9},    {9.99f, 10}, {2, 10},
                          {1.99f, 0}, {0, 0},  {-5, 0},    {NAN, 0},    {INFINITY, 0}};
    for (const Case& c : cases) EXPECT_EQ(HealthController::pipsEmptiedAt(c.percent), c.empty) << c.percent;
}

TEST_F(Hud, PipsEmptyAsTheGunLosesHealthAndNeverRefill) {
    SceneObject& gun = e.world().createObject("Gun");
    gun.setTag("Player");
    auto& health = gun.addComponent<TargetBunker>();
    health.BunkerHealth = 200; // the start value is the 100 % mark, not the maximum
    auto& hud = e.world().createObject("Hud").addComponent<HealthController>();
    hud.Empty.name = "builtin:empty";
    std::vector<UiImage*> pips;
    Ref<UiImage>* slots[] = {&hud.I1, &hud.I2, &hud.I3, &hud.I4, &hud.I5,
                             &hud.I6, &hud.I7, &hud.I8, &hud.I9, &hud.I10};
    for (auto* s : slots) {
        UiImage& img = e.world().createObject("pip").addComponent<UiImage>();
        img.sprite.name = "builtin:full";
        *s = &img;
        pips.push_back(&img);
    }
    auto emptied = [&] {
        int n = 0;
        for (auto* p : pips) n += p->sprite.name == "builtin:empty";
        return n;
    };
    step();
    EXPECT_EQ(hud.TotalHealth, 200);
    struct Case {
        float health;
        int empty;
    };
    const Case cases[] = {{192, 0}, {180, 1}, {100, 5}, {200, 5}, {30, 9}, {2, 9}, {10, 10}};
    for (const Case& c : cases) {
        health.BunkerHealth = c.health;
        health.healthRegenTimer = 0;
        step();
        EXPECT_EQ(emptied(), c.empty) << c.health;
    }
    EXPECT_EQ(pips[0]->sprite.name, "builtin:empty"); // all ten, I1 included
    e.world().destroyImmediate(gun);
    for (auto* p : pips) p->sprite.name = "builtin:full";
    step();
    EXPECT_EQ(emptied(), 10); // a gun that is gone empties every pip
}

// The bar keeps the point it projected while nothing it depends on moves: whatever changes, it
// reads as the point the main camera projects now.
TEST_F(Hud, HealthBarPointFollowsTheTargetTheCameraAndTheScreen) {
    SceneObject& camObj = e.world().createObject("Main Camera");
    camObj.setTag("MainCamera");
    Camera& first = camObj.addComponent<Camera>();
    SceneObject& other = e.world().createObject("Other Camera");
    other.setTag("MainCamera");
    other.transform().setPosition({4, 1, -3});
    other.addComponent<Camera>();
    SceneObject& tank = e.world().createObject("Tank");
    tank.transform().setPosition({1, 0, 10});
    SceneObject& hull = e.world().createObject("Hull", &tank.transform());
    hull.transform().setLocalPosition({0, 1, 0});
    SceneObject& mount = e.world().createObject("Mount", &hull.transform());
    auto& bar = mount.addComponent<HealthBar>();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"the target's root moved",
         [&] {
             tank.transform().setPosition({-2, 0, 12});
         }},
        {"the part between moved",
         [&] {
             hull.transform().setLocalPosition({0, 2, 0});
         }},
        {"the bar's own object turned",
         [&] {
             mount.transform().rotate({0, 1, 0}, 45);
         }},
        {"the root moved again",
         [&] {
             tank.transform().translate({0, 0, 3});
         }},
        {"the camera turned",
         [&] {
             camObj.transform().rotate({0, 1, 0}, 10);
         }},
        {"the lens", [&] { first.fieldOfView = 35; }},
        {"the screen",
         [&] {
             e.setScreenSize({800, 600});
         }},
        {"another main camera", [&] { first.setEnabled(false); }},
        {"the first again", [&] { first.setEnabled(true); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        step();
        const Vec3 want =
            Camera::main(e.world())->worldToScreenPoint(tank.transform().position() + Vec3{0, 0.1f, 0});
        EXPECT_EQ(bar.HealthbarPos.x, want.x);
        EXPECT_EQ(bar.HealthbarPos.y, want.y);
    }
}

TEST_F(Hud, HealthBarFloatsAboveTheTargetNineMillimetresWideFilledByTheHealthLeft) {
    SceneObject& camObj = e.world().createObject("Main Camera");
    camObj.setTag("MainCamera");
    camObj.addComponent<Camera>();
    SceneObject& station = e.world().createObject("Station");
    auto& fire = station.addComponent<Fire>();
    fire.aifire = true;
    SceneObject& actionCam = e.world().createObject("ActionCam");
    actionCam.setActive(false);
    SceneObject& target = e.world().createObject("Tank");
    target.transform().setPosition({0, -0.1f, 10}); // its bar point is straight ahead
    auto& health = target.addComponent<TargetBunker>();
    health.BunkerHealth = health.BunkerHealthMAX = 400;
    auto& model = target.addComponent<MeshRenderer>();
    auto& bar = target.addComponent<HealthBar>();
    bar.Itself = &model;
    bar.Controller = &station;
    bar.ActionCam = &actionCam;
    bar.HealthTex.name = "builtin:white";
    model.setVisible(true);
    step();
    EXPECT_NEAR(bar.HealthbarPos.x, 640, 0.01f);
    EXPECT_NEAR(bar.HealthbarPos.y, 360, 0.01f);
    ASSERT_EQ(draws(), 2u) << "the track, then the fill";
    // No density known: a finger-sized button's width on a 720-unit canvas.
    const Rect track = e.gui().textureDraws()[0].rect, fill = e.gui().textureDraws()[1].rect;
    EXPECT_NEAR(bar.BarWidth, 96, 1e-3f);
    EXPECT_NEAR(track.width, 96, 1e-3f);
    EXPECT_NEAR(track.x, 640 - 48, 1e-2f);
    EXPECT_NEAR(track.y, 360 - 39.6f, 1e-2f); // its top edge 39.6 px above the point
    EXPECT_NEAR(bar.HealthWidth, 96, 1e-3f) << "full health fills it";
    EXPECT_GT(fill.width, 85);
    EXPECT_GE(fill.x, track.x);

    // A quarter of the health fills a quarter, from the left; a target healed over its
    // maximum shows full, not wider.
    health.BunkerHealth = 100;
    step();
    EXPECT_NEAR(bar.HealthWidth, 24, 1e-3f);
    EXPECT_NEAR(e.gui().textureDraws()[0].rect.width, 96, 1e-3f) << "the track keeps its width";
    EXPECT_NEAR(e.gui().textureDraws()[1].rect.x, e.gui().textureDraws()[0].rect.x, 3);
    health.BunkerHealth = 410;
    step();
    EXPECT_NEAR(bar.HealthWidth, 96, 1e-3f);
    health.BunkerHealth = 400;

    // On a phone of 480 dpi the bar is 9 mm: 170 px.
    e.setDpi(480);
    step();
    EXPECT_NEAR(bar.BarWidth, 170.08f, 0.01f);
    EXPECT_NEAR(HealthBar::fullWidth(160, 720, 9), 56.69f, 0.01f);
    e.setDpi(0);
    step();

    struct Case {
        const char* why;
        void (*hide)(Hud&, SceneObject&, Fire&, MeshRenderer&);
        void (*show)(Hud&, SceneObject&, Fire&, MeshRenderer&);
    };
    const Case cases[] = {
        {"action camera", [](Hud&, SceneObject& a, Fire&, MeshRenderer&) { a.setActive(true); },
         [](Hud&, SceneObject& a, Fire&, MeshRenderer&) { a.setActive(false); }},
        {"radar", [](Hud&, SceneObject&, Fire& f, MeshRenderer&) { f.RadarState = true; },
         [](Hud&, SceneObject&, Fire& f, MeshRenderer&) { f.RadarState = false; }},
        {"unseen", [](Hud&, SceneObject&, Fire&, MeshRenderer& m) { m.setVisible(false); },
         [](Hud&, SceneObject&, Fire&, MeshRenderer& m) { m.setVisible(true); }},
    };
    for (const Case& c : cases) {
        c.hide(*this, actionCam, fire, model);
        step();
        EXPECT_EQ(draws(), 0u) << c.why;
        c.show(*this, actionCam, fire, model);
        step();
        EXPECT_EQ(draws(), 2u) << c.why;
    }
}

TEST_F(Hud, CamBorderCoversTheViewportUnlessTheRadarIsOpen) {
    SceneObject& gun = e.world().createObject("Gun");
    auto& radar = gun.addComponent<aircombat::RadarOverlay>();
    radar.setEnabled(false);
    SceneObject& cam = e.world().createObject("TopViewCam", &gun.transform());
    auto& c = cam.addComponent<Camera>();
    c.rect = {0.7f, 0.6f, 0.3f, 0.4f};
    cam.addComponent<CamBorder>().Cambrdr.name = "builtin:white";
    step();
    ASSERT_EQ(draws(), 1u);
    // Over the viewport (top-right here), in GUI coordinates.
    Rect r = e.gui().textureDraws()[0].rect;
    EXPECT_NEAR(r.x, 896, 1e-3f);
    EXPECT_NEAR(r.y, 0, 1e-3f);
    EXPECT_NEAR(r.width, 384, 1e-3f);
    EXPECT_NEAR(r.height, 288, 1e-3f);
    radar.setEnabled(true);
    step();
    for (const auto& d : e.gui().textureDraws())
        EXPECT_NE(d.texture.name, "builtin:white"); // the radar, no border
}

TEST_F(Hud, RadarShowsEnemiesAroundThePlayerHeadingUp) {
    SceneObject& player = e.world().createObject("Player");
    player.transform().setRotation(Quat::euler(0, 90, 0)); // facing +x
    auto& radar = player.addComponent<aircombat::RadarOverlay>();
    radar.range = 100;
    struct Case {
        Vec3 at;
        bool shown;
        Vec2 offset;
    };
    const Case cases[] = {
        {{50, 0, 0}, true, {0, 0.5f}},    // straight ahead: up
        {{0, 0, -50}, true, {0.5f, 0}},   // to the right of a player facing +x
        {{0, 30, 99}, true, {-0.99f, 0}}, // height does not count
        {{150, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        Vec2 o;
        EXPECT_EQ(radar.blipOffset(c.at, o), c.shown);
        if (c.shown) {
            EXPECT_NEAR(o.x, c.offset.x, 1e-4f);
            EXPECT_NEAR(o.y, c.offset.y, 1e-4f);
        }
    }
    for (const Case& c : cases) {
        SceneObject& enemy = e.world().createObject("Enemy");
        enemy.setTag("Enemy");
        enemy.transform().setPosition(c.at);
    }
    step();
    EXPECT_EQ(draws(), 3u + 3u); // disc, ring, player, and the three in range
    radar.setEnabled(false);
    step();
    EXPECT_EQ(draws(), 0u);
}

TEST_F(Hud, TextureElementsScaleWithTheScreenHeightAndCentre) {
    struct Case {
        float screenHeight;
        Rect authored;
        Rect after;
    };
    const Case cases[] = {
        {940, {10, 10, 100, 50}, {-100, -50, 200, 100}},
        {470, {10, 10, 100, 50}, {-50, -25, 100, 50}},
    };
    for (const Case& c : cases) {
        e.setScreenSize({1280, c.screenHeight});
        SceneObject& o = e.world().buildObject("Logo");
        auto& tex = static_cast<UiTextureElement&>(o.addComponent(*e.components().find<UiTextureElement>()));
        tex.pixelInset = c.authored;
        o.addComponent(*e.components().find<guiTextureset>());
        e.world().wake(o); // at creation
        EXPECT_EQ(tex.pixelInset, c.after) << c.screenHeight;
    }
}

TEST_F(Hud, RadarCameraKeepsItsHeightAndTurnsWithThePlayer) {
    SceneObject& player = e.world().createObject("Player");
    SceneObject& radar = e.world().createObject("Radar");
    radar.transform().setPosition({0, 80, 0});
    radar.addComponent<RadarCamera>().player = &player.transform();
    player.transform().setPosition({12, 3, -7});
    player.transform().setRotation(Quat::euler(0, 90, 0));
    step();
    // x and z come from the player, while 80 is the camera's own height and not the player's 3.
    EXPECT_TRUE(approxEqual(radar.transform().position(), {12, 80, -7}));
    // Compared by angle, since a quaternion and its negative stand for the same rotation.
    EXPECT_NEAR(angleBetween(radar.transform().rotation(), player.transform().rotation()), 0, 1e-2f);
}
