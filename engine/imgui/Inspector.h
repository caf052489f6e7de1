#pragma once
// The developer inspector (F1 in a window): the scene tree, the selected object's component
// fields live and editable, the time scale, the last frame's profile and the preferences.
// The game keeps running under it; the mouse over its windows and typing into it stay with
// it. It exists only with a window, and draws over the finished frame before it is presented.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/input/InputScript.h"
#include "engine/sdl/Window.h"

namespace engine {
class Engine;
class Preferences;
} // namespace engine

namespace engine::imgui {

class Inspector final : public sdl::EventFilter {
public:
    // Starts the panel's GUI on the window's context; it installs itself as the window's
    // event filter and removes itself when it goes.
    // `profiling`: whether the run profiles its frames anyway (the panel turns it on while open).
    Inspector(sdl::Window& window, bool profiling);
    ~Inspector() override;
    Inspector(const Inspector&) = delete;
    Inspector& operator=(const Inspector&) = delete;

    void toggle();
    bool isOpen() const { return open_; }
    // Draws the panel over what the renderer drew this frame, when open.
    void render(Engine& engine);
    bool takes(const SDL_Event& event) override;

    // Each change made in the panel, so a recording can replay it.
    std::function<void(const ScriptEdit&)> onEdit;
    // Saves the last minute of the session as a replay; returns what to show (the file, or why not).
    std::function<std::string()> onSaveReplay;

private:
    void drawScene(Engine& engine);
    void drawObject(Engine& engine);
    void drawTime(Engine& engine);
    void drawPreferences(Preferences& store);

    sdl::Window& window_;
    bool open_ = false;
    bool profiling_ = false;
    ObjectRef selected_;
    std::string status_;
    std::string newPrefKey_;
    int newPrefValue_ = 0;
};

} // namespace engine::imgui
