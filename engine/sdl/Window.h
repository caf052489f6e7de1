#pragma once
// The SDL2 window with its GLES 3.0 context, and the desktop's input turned into the frames
// the engine takes: keys mapped to engine::Key, the left mouse button as finger 0, real touches
// as fingers 1 and up, positions in drawable pixels from the top-left. Resizable, high-DPI
// aware, F11 toggles full screen. Game controllers (plugged in at any time) press the same
// keys as the keyboard, through engine/GamepadMapping. While minimised the engine is suspended (and the sound
// paused) and the frame clock does not run, so the game resumes without a jump in time.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::sdl {

struct WindowConfig {
    std::string title = "Salvo";
    int width = 1280, height = 720;
    bool vsync = true;
    bool hidden = false;      // benchmarks draw with no window shown
    bool capFrameRate = true; // hold the frame rate to present()'s cap, whatever the swap does
};

struct FrameStats {
    long frames = 0;
    double averageMs = 0, worstMs = 0;
};

// Sees each window event before the game does (the developer inspector).
class EventFilter {
public:
    virtual ~EventFilter() = default;
    // True keeps the event from the game.
    virtual bool takes(const SDL_Event& event) = 0;
};

class Window {
public:
    // Opens the window and makes its context current; nullptr with `error` set when there is
    // no display or no GLES 3 context to be had.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Everything since the last call, as one frame of input. Window events act on the engine
    // here: the screen size follows the drawable, minimising suspends it.
    FrameInput poll(Engine& engine);
    // Presents the frame, then holds the pace at no more than `frameCap` frames a second (0
    // holds nothing); returns the real time the next frame covers (suspended time left out).
    double present(int frameCap = 60);
    bool minimised() const;
    // The display's density in pixels per inch, 0 when it does not say.
    float displayDpi() const;
    // Blocks up to `ms` milliseconds for the next event (while minimised, so the loop idles).
    void waitForEvent(int ms);
    void toggleFullscreen();
    Vec2 drawableSize() const;
    const FrameStats& stats() const;
    // The GL and the video driver, for the log.
    std::string description() const;
    // Drawn off screen (no display: SDL fell back to its offscreen driver); nobody sees it.
    bool offscreen() const;
    // Null for none; the filter must outlive the window or be removed first.
    void setEventFilter(EventFilter* filter);
    SDL_Window* sdlWindow() const;
    void* glContext() const;
    // Game controllers open now.
    int gamepads() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::sdl
