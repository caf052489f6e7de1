#include "engine/sdl/Window.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlApi.h"
#include <SDL.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/GamepadMapping.h"

namespace engine::sdl {
namespace {

Key mapKey(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_a:
        return Key::A;
    case SDLK_d:
        return Key::D;
    case SDLK_w:
        return Key::W;
    case SDLK_s:
        return Key::S;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return Key::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return Key::Minus;
    case SDLK_p:
        return Key::P;
    case SDLK_F1:
        return Key::F1;
    case SDLK_F11:
        return Key::F11;
    default:
        return Key::Unknown;
    }
}

float axis(SDL_GameController* c, SDL_GameControllerAxis a) {
    // SDL axes run from -32768 to 32767: the lowest value divides to slightly below -1 and is
    // clamped.
    return std::clamp(float(SDL_GameControllerGetAxis(c, a)) / 32767.0f, -1.0f, 1.0f);
}

// Takes the whole state at once, since the mapping is given a full snapshot and not single button
// events.
GamepadState readPad(SDL_GameController* c) {
    GamepadState s;
    s.leftX = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.leftY = axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.leftTrigger = axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    s.rightTrigger = axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    s.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    s.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.a = button(SDL_CONTROLLER_BUTTON_A);
    s.b = button(SDL_CONTROLLER_BUTTON_B);
    s.back = button(SDL_CONTROLLER_BUTTON_BACK);
    s.start = button(SDL_CONTROLLER_BUTTON_START);
    return s;
}

void toggleFullscreenOf(SDL_Window* window) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool minimised = false;
    // What setMinimised has to undo: whether it was the one to suspend the engine, and whether the
    // sound was already paused before.
    bool suspendedByUs = false, audioWasPaused = false;
    // A key is down for the game while the keyboard or any pad holds it.
    bool held[std::size_t(Key::Count)] = {};
    // The keyboard's own share of held, so that a pad letting go of a key does not release one
    // still pressed on the keyboard.
    bool keyboard[std::size_t(Key::Count)] = {};
    struct Pad {
        SDL_GameController* controller;
        GamepadMapping mapping;
    };
    std::unordered_map<SDL_JoystickID, Pad> pads;
    // Filled by the pad mappings and emptied by padEdges, which must follow each call that adds to
    // it.
    std::vector<KeyEdge> edges;
    EventFilter* filter = nullptr;
    struct Pointer {
        int id;
        Vec2 position;
        bool movedThisFrame;
    };
    std::vector<Pointer> pointers; // down now: the mouse as 0, touches from 1
    std::unordered_map<SDL_FingerID, int> fingerIds;
    // Performance counter value from which present measures the current frame.
    Uint64 last = 0;
    bool cap = true;
    FrameStats stats;
    double totalMs = 0;

    // Also runs when open fails halfway, so window and context may be null. Controllers close
    // before their subsystem stops, and the context goes before its window.
    ~Impl() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad.controller);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool padHolds(Key k) const {
        return std::any_of(pads.begin(), pads.end(), [k](const auto& p) { return p.second.mapping.held(k); });
    }
    void keyDown(FrameInput& in, Key k) {
        if (held[std::size_t(k)]) return;
        held[std::size_t(k)] = true;
        in.keysDown.push_back(k);
    }
    // The caller clears its own source first; the key goes up once no source holds it. With Space
    // down on keyboard and pad, releasing the keyboard reports nothing and releasing the pad then
    // reports the up.
    void keyUp(FrameInput& in, Key k) {
        if (!held[std::size_t(k)] || keyboard[std::size_t(k)] || padHolds(k)) return;
        held[std::size_t(k)] = false;
        in.keysUp.push_back(k);
    }
    // Pad edges become key edges where they change what the game sees; a repeat (an up then a
    // down) goes out as both, the key staying held.
    void padEdges(FrameInput& in) {
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const KeyEdge e = edges[i];
            if (!e.down && i + 1 < edges.size() && edges[i + 1] == KeyEdge{e.key, true}) {
                if (held[std::size_t(e.key)]) in.keysUp.push_back(e.key);
                // Cleared so that keyDown, which ignores keys already held, lets the second half
                // of the repeat through.
                held[std::size_t(e.key)] = false;
                keyDown(in, e.key);
                ++i;
            } else if (e.down) {
                keyDown(in, e.key);
            } else {
                keyUp(in, e.key);
            }
        }
        edges.clear();
    }
    void openPad(int index) {
        if (!SDL_IsGameController(index)) return;
        SDL_GameController* c = SDL_GameControllerOpen(index);
        if (!c) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (pads.count(id)) {
            SDL_GameControllerClose(c); // the added event of one opened at start
            return;
        }
        pads.emplace(id, Pad{c, {}});
        const char* name = SDL_GameControllerName(c);
        log::info(std::string("game controller: ") + (name ? name : "unnamed"));
    }

    Vec2 drawable() const {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        return {float(w), float(h)};
    }
    // Window coordinates to drawable pixels (they differ on high-DPI screens).
    Vec2 toPixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        const Vec2 d = drawable();
        return {float(x) * d.x / float(std::max(ww, 1)), float(y) * d.y / float(std::max(wh, 1))};
    }
    void pointer(FrameInput& in, int id, PointerPhase phase, Vec2 p) {
        auto it =
            std::find_if(pointers.begin(), pointers.end(), [&](const Pointer& q) { return q.id == id; });
        if (phase == PointerPhase::Began) {
            if (it != pointers.end()) return;
            pointers.push_back({id, p, true});
        } else {
            if (it == pointers.end()) return;
            it->position = p;
            it->movedThisFrame = true;
            if (phase == PointerPhase::Ended || phase == PointerPhase::Cancelled) pointers.erase(it);
        }
        in.pointers.push_back({id, phase, p});
    }
    void setMinimised(Engine& e, bool on) {
        if (on == minimised) return;
        minimised = on;
        if (on) {
            suspendedByUs = !e.suspended();
            if (suspendedByUs) e.setSuspended(true);
            audioWasPaused = e.audio().paused();
            e.audio().setPaused(true);
        } else {
            if (suspendedByUs) e.setSuspended(false);
            suspendedByUs = false;
            e.audio().setPaused(audioWasPaused);
            last = SDL_GetPerformanceCounter(); // the minimised time is not game time
        }
    }

    // poll's handlers, one per kind of event; those that return say whether the event was theirs.
    void windowEvent(Engine& e, const SDL_WindowEvent& ev) {
        switch (ev.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            setMinimised(e, true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            setMinimised(e, false);
            break;
        default:
            break;
        }
    }
    bool keyEvent(FrameInput& in, const SDL_Event& ev) {
        if (ev.type != SDL_KEYDOWN && ev.type != SDL_KEYUP) return false;
        const bool down = ev.type == SDL_KEYDOWN;
        if (down && ev.key.repeat) return true;
        const Key k = mapKey(ev.key.keysym.sym);
        if (down && k == Key::F11) toggleFullscreenOf(window);
        if (k == Key::Unknown) return true;
        keyboard[std::size_t(k)] = down;
        if (down)
            keyDown(in, k);
        else
            keyUp(in, k);
        return true;
    }
    // The left button is finger 0; SDL's mouse copies of a touch are dropped (it comes as a finger).
    bool mouseEvent(FrameInput& in, const SDL_Event& ev) {
        switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID)
                pointer(in, 0, ev.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Began : PointerPhase::Ended,
                        toPixels(ev.button.x, ev.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if ((ev.motion.state & SDL_BUTTON_LMASK) && ev.motion.which != SDL_TOUCH_MOUSEID)
                pointer(in, 0, PointerPhase::Moved, toPixels(ev.motion.x, ev.motion.y));
            return true;
        case SDL_MOUSEWHEEL:
            in.wheel += float(ev.wheel.y);
            return true;
        default:
            return false;
        }
    }
    bool touchEvent(FrameInput& in, const SDL_Event& ev) {
        if (ev.type != SDL_FINGERDOWN && ev.type != SDL_FINGERMOTION && ev.type != SDL_FINGERUP) return false;
        const Vec2 d = drawable();
        const Vec2 p{ev.tfinger.x * d.x, ev.tfinger.y * d.y};
        auto it = fingerIds.find(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN && it == fingerIds.end()) {
            int id = 1; // the lowest number no finger holds
            while (std::any_of(fingerIds.begin(), fingerIds.end(), [&](auto& f) { return f.second == id; }))
                ++id;
            it = fingerIds.emplace(ev.tfinger.fingerId, id).first;
        }
        if (it == fingerIds.end()) return true;
        const PointerPhase phase = ev.type == SDL_FINGERDOWN ? PointerPhase::Began
                                   : ev.type == SDL_FINGERUP ? PointerPhase::Ended
                                                             : PointerPhase::Moved;
        pointer(in, it->second, phase, p);
        if (ev.type == SDL_FINGERUP) fingerIds.erase(it);
        return true;
    }
    bool padEvent(FrameInput& in, const SDL_Event& ev) {
        switch (ev.type) {
        case SDL_CONTROLLERDEVICEADDED:
            openPad(ev.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads.find(ev.cdevice.which);
            if (it == pads.end()) return true;
            it->second.mapping.release(edges);
            SDL_GameControllerClose(it->second.controller);
            pads.erase(it);
            padEdges(in);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: {
            // Per event, so a press and release between two frames both reach the game.
            auto it = pads.find(ev.type == SDL_CONTROLLERAXISMOTION ? ev.caxis.which : ev.cbutton.which);
            if (it == pads.end()) return true;
            it->second.mapping.update(readPad(it->second.controller), double(SDL_GetTicks64()) / 1000.0,
                                      edges);
            padEdges(in);
            return true;
        }
        default:
            return false;
        }
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // a touch is a touch, not also a mouse click
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
    impl->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    config.width, config.height, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
#ifndef __EMSCRIPTEN__ // a WebGL 2 context is OpenGL ES 3.0
    if (epoxy_gl_version() < 30 || epoxy_is_desktop_gl()) {
        error = "the GL context is not OpenGL ES 3.0 or later";
        return nullptr;
    }
#endif
    if (config.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    impl->cap = config.capFrameRate;
    impl->last = SDL_GetPerformanceCounter();
    // Without controller support the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        for (int i = 0; i < SDL_NumJoysticks(); ++i) impl->openPad(i);
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

FrameInput Window::poll(Engine& engine) {
    Impl& w = *impl_;
    FrameInput in;
    for (auto& p : w.pointers) p.movedThisFrame = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (w.filter && w.filter->takes(ev)) continue;
        if (ev.type == SDL_QUIT)
            in.quitRequested = true;
        else if (ev.type == SDL_WINDOWEVENT)
            w.windowEvent(engine, ev.window);
        else if (!w.keyEvent(in, ev) && !w.mouseEvent(in, ev) && !w.touchEvent(in, ev))
            w.padEvent(in, ev);
    }
    const double now = double(SDL_GetTicks64()) / 1000.0;
    for (auto& [id, pad] : w.pads) pad.mapping.repeat(now, w.edges);
    w.padEdges(in);
    // A finger that is down and did not move reports itself still there.
    for (const auto& p : w.pointers)
        if (!p.movedThisFrame) in.pointers.push_back({p.id, PointerPhase::Stationary, p.position});
    for (std::size_t k = 0; k < std::size_t(Key::Count); ++k)
        if (w.held[k]) in.keysHeld.push_back(Key(k));
    engine.setScreenSize(w.drawable());
    return in;
}

double Window::present(int frameCap) {
    Impl& w = *impl_;
    const double minFrame = 1.0 / std::clamp(frameCap, 10, 240);
    if (!w.minimised) SDL_GL_SwapWindow(w.window);
    const double freq = double(SDL_GetPerformanceFrequency());
    double dt = double(SDL_GetPerformanceCounter() - w.last) / freq;
    // Swaps that do not wait for the display (Xvfb, no vsync) and a 30 fps cap are held here.
    if (w.cap && frameCap > 0 && dt < minFrame) {
        SDL_Delay(Uint32((minFrame - dt) * 1000));
        while ((dt = double(SDL_GetPerformanceCounter() - w.last) / freq) < minFrame) {
        }
    }
    w.last = SDL_GetPerformanceCounter();
    const double ms = dt * 1000;
    ++w.stats.frames;
    w.totalMs += ms;
    w.stats.averageMs = w.totalMs / double(w.stats.frames);
    w.stats.worstMs = std::max(w.stats.worstMs, ms);
    return dt;
}

bool Window::minimised() const {
    return impl_->minimised;
}
void Window::waitForEvent(int ms) {
#ifdef __EMSCRIPTEN__
    (void)ms; // the browser's thread never waits: it stops the animation frames of a hidden page itself
#else
    SDL_WaitEventTimeout(nullptr, ms);
#endif
}

void Window::toggleFullscreen() {
    toggleFullscreenOf(impl_->window);
}

Vec2 Window::drawableSize() const {
    return impl_->drawable();
}

float Window::displayDpi() const {
    float diagonal = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) != 0) return 0;
    return diagonal;
}
const FrameStats& Window::stats() const {
    return impl_->stats;
}

// glGetString needs this window's context to be current on the calling thread.
std::string Window::description() const {
    return std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " on " +
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + SDL_GetCurrentVideoDriver() + ")";
}

void Window::setEventFilter(EventFilter* filter) {
    impl_->filter = filter;
}
SDL_Window* Window::sdlWindow() const {
    return impl_->window;
}
void* Window::glContext() const {
    return impl_->context;
}
int Window::gamepads() const {
    return int(impl_->pads.size());
}

// Both names are SDL video drivers that show nothing on a screen.
bool Window::offscreen() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d && (std::string_view(d) == "offscreen" || std::string_view(d) == "dummy");
}

} // namespace engine::sdl
