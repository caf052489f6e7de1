#pragma once
// A hidden window and the GL renderer over an engine, for the tests that look at pixels.
// Where no GL context can be had (no display, no offscreen driver) the test skips.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/gl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"

namespace gltest {

class GlRig : public ::testing::Test {
public:
    void SetUp() override {
        std::string err;
        window =
            engine::sdl::Window::open({.width = 320, .height = 180, .vsync = false, .hidden = true}, err);
        if (!window) GTEST_SKIP() << "no GL context here: " << err;
        renderer = engine::gl::GlRenderer::create(std::string(SALVO_SOURCE_DIR) + "/assets", err);
        if (!renderer) GTEST_SKIP() << "no renderer: " << err;
        e.setScreenSize(window->drawableSize());
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
    }
    // Draws a frame and reads it back, top row first.
    std::vector<unsigned char> draw() {
        renderer->render(e);
        std::vector<unsigned char> rgba;
        const engine::Vec2 s = e.screenSize();
        renderer->readPixels(int(s.x), int(s.y), rgba);
        return rgba;
    }

    // A UI element placed in screen pixels from the bottom-left corner, on a canvas that does
    // not scale with the screen (made with the first element).
    engine::SceneObject& uiElement(const char* name, engine::Vec2 at, engine::Vec2 size) {
        if (!canvas) {
            canvas = &e.world().createObject("Canvas");
            canvas->addComponent<engine::UiCanvas>().scaleWithScreen = false;
        }
        engine::SceneObject& o = e.world().createObject(name, &canvas->transform());
        engine::UiRect& r = o.addComponent<engine::UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.position = at;
        r.size = size;
        return o;
    }

    engine::Engine e;
    engine::SceneObject* canvas = nullptr;
    std::unique_ptr<engine::sdl::Window> window;
    std::unique_ptr<engine::gl::GlRenderer> renderer;
};

} // namespace gltest
