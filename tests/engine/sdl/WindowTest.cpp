// The window's events as the game gets them: SDL events pushed into the queue of a hidden
// window, read back as one frame of input by poll.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/sdl/Window.h"

namespace {

using engine::FrameInput;
using engine::Key;
using engine::PointerPhase;

class WindowEvents : public ::testing::Test {
public:
    void SetUp() override {
        std::string err;
        window =
            engine::sdl::Window::open({.width = 320, .height = 180, .vsync = false, .hidden = true}, err);
        if (!window) GTEST_SKIP() << "no window here: " << err;
        window->poll(e); // what opening the window queued
    }

    void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.sym = sym;
        ev.key.repeat = repeat;
        SDL_PushEvent(&ev);
    }
    void mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = button;
        ev.button.which = which;
        ev.button.x = x;
        ev.button.y = y;
        SDL_PushEvent(&ev);
    }
    void mouseMotion(Uint32 state, int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.state = state;
        ev.motion.x = x;
        ev.motion.y = y;
        SDL_PushEvent(&ev);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        SDL_PushEvent(&ev);
    }
    void windowEvent(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        SDL_PushEvent(&ev);
    }
    // Window coordinates to drawable pixels, as the window maps them.
    engine::Vec2 pixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window->sdlWindow(), &ww, &wh);
        const engine::Vec2 d = window->drawableSize();
        return {float(x) * d.x / float(ww), float(y) * d.y / float(wh)};
    }

    engine::Engine e;
    std::unique_ptr<engine::sdl::Window> window;
};

TEST_F(WindowEvents, KeysGoDownOnceAndUpOnceAndAreHeldBetween) {
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_LEFT, true); // the keyboard's own repeat is not a new press
    key(SDL_KEYDOWN, SDLK_q);          // no key of the game's
    key(SDL_KEYDOWN, SDLK_KP_PLUS);
    FrameInput in = window->poll(e);
    EXPECT_EQ(in.keysDown, (std::vector<Key>{Key::Left, Key::Plus}));
    EXPECT_TRUE(in.keysUp.empty());
    EXPECT_EQ(in.keysHeld, (std::vector<Key>{Key::Left, Key::Plus}));

    in = window->poll(e);
    EXPECT_TRUE(in.keysDown.empty());
    EXPECT_EQ(in.keysHeld, (std::vector<Key>{Key::Left, Key::Plus}));

    key(SDL_KEYUP, SDLK_LEFT);
    key(SDL_KEYUP, SDLK_q);
    in = window->poll(e);
    EXPECT_EQ(in.keysUp, (std::vector<Key>{Key::Left}));
    EXPECT_EQ(in.keysHeld, (std::vector<Key>{Key::Plus}));
}

TEST_F(WindowEvents, TheLeftButtonIsFingerZeroAndTheWheelAddsUp) {
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID); // a touch's copy
    mouseMotion(0, 30, 30);                                                       // no button held
    mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 20);
    mouseMotion(SDL_BUTTON_LMASK, 60, 50);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    wheel.wheel.y = 2;
    SDL_PushEvent(&wheel);
    FrameInput in = window->poll(e);
    ASSERT_EQ(in.pointers.size(), 2u);
    EXPECT_EQ(in.pointers[0].fingerId, 0);
    EXPECT_EQ(in.pointers[0].phase, PointerPhase::Began);
    EXPECT_EQ(in.pointers[0].position, pixels(40, 20));
    EXPECT_EQ(in.pointers[1].phase, PointerPhase::Moved);
    EXPECT_EQ(in.pointers[1].position, pixels(60, 50));
    EXPECT_EQ(in.wheel, 3.0f);

    in = window->poll(e); // held still: reported where it is
    ASSERT_EQ(in.pointers.size(), 1u);
    EXPECT_EQ(in.pointers[0].phase, PointerPhase::Stationary);
    EXPECT_EQ(in.pointers[0].position, pixels(60, 50));
    EXPECT_EQ(in.wheel, 0.0f);

    mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 70, 60);
    in = window->poll(e);
    ASSERT_EQ(in.pointers.size(), 1u);
    EXPECT_EQ(in.pointers[0].phase, PointerPhase::Ended);
    EXPECT_TRUE(window->poll(e).pointers.empty());
}

TEST_F(WindowEvents, TouchesTakeTheLowestFreeNumberFromOne) {
    const engine::Vec2 d = window->drawableSize();
    finger(SDL_FINGERDOWN, 500, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 700, 0.1f, 0.1f);
    finger(SDL_FINGERMOTION, 900, 0.2f, 0.2f); // never went down
    FrameInput in = window->poll(e);
    ASSERT_EQ(in.pointers.size(), 2u);
    EXPECT_EQ(in.pointers[0].fingerId, 1);
    EXPECT_EQ(in.pointers[0].position, (engine::Vec2{0.5f * d.x, 0.25f * d.y}));
    EXPECT_EQ(in.pointers[1].fingerId, 2);

    finger(SDL_FINGERUP, 500, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 800, 0.9f, 0.9f);
    finger(SDL_FINGERMOTION, 700, 0.3f, 0.3f);
    in = window->poll(e);
    ASSERT_EQ(in.pointers.size(), 3u);
    EXPECT_EQ(in.pointers[0].fingerId, 1);
    EXPECT_EQ(in.pointers[0].phase, PointerPhase::Ended);
    EXPECT_EQ(in.pointers[1].fingerId, 1); // the number the lifted finger gave up
    EXPECT_EQ(in.pointers[1].phase, PointerPhase::Began);
    EXPECT_EQ(in.pointers[2].fingerId, 2);
    EXPECT_EQ(in.pointers[2].phase, PointerPhase::Moved);
}

TEST_F(WindowEvents, MinimisingSuspendsTheEngineAndQuitIsAsked) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    window->poll(e);
    EXPECT_TRUE(window->minimised());
    EXPECT_TRUE(e.suspended());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(window->poll(e).quitRequested);
    EXPECT_FALSE(window->minimised());
    EXPECT_FALSE(e.suspended());

    // A game that was suspended already (an advert showing) stays so after a restore.
    e.setSuspended(true);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    window->poll(e);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    window->poll(e);
    EXPECT_TRUE(e.suspended());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(window->poll(e).quitRequested);
}

} // namespace
