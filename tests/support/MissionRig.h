#pragma once
// The game's own scenes over the game's headless engine, driven as a player drives them: taps
// and holds on laid-out UI elements, frames of a fixed time. It leaves out navigation (patrols
// stand still) and the simulated adverts, which these tests do not play.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/GameEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/TestEngines.h"
#include "tests/support/UiTaps.h"

namespace uitest {

class MissionRig : public ::testing::Test {
public:
    static constexpr double kDt = 1.0 / 60;

    void SetUp() override { ASSERT_EQ(e.scenes().loadBuildList(), ""); }

    void load(const std::string& scene) {
        ASSERT_EQ(e.scenes().loadNow(scene), "");
        frame();
    }
    engine::SceneObject* at(const std::string& path) { return e.world().findByPath(path); }
    bool active(const std::string& path) {
        engine::SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    void frame(engine::FrameInput in = {}) { e.frame(kDt, std::move(in)); }
    void seconds(double s) {
        for (int i = 0, n = int(std::lround(s / kDt)); i < n; ++i) frame();
    }
    // Steps until `done` holds; false if it did not within `limit` seconds of real time.
    bool until(const std::function<bool()>& done, double limit) {
        for (double t = 0; t < limit; t += kDt) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void tap(const std::string& path) {
        uitest::tap(e, path, [this](engine::FrameInput in) { frame(std::move(in)); });
    }
    // A finger on the screen where no control is, down and up.
    void tapScreen(engine::Vec2 p) {
        tapAt(p, [this](engine::FrameInput in) { frame(std::move(in)); });
    }
    // Held for `n` frames: down in the first, up in the frame after the last.
    void hold(const std::string& path, int n) {
        touch::holdAt(pointOf(e, path), n, [this](engine::FrameInput in) { frame(std::move(in)); });
    }

private:
    std::unique_ptr<engine::Engine> owned_ =
        app::makeGameEngine({.config = {.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"},
                             .simulatedAds = false,
                             .navigation = false});

public:
    engine::Engine& e = *owned_;
};

} // namespace uitest
