#pragma once
// The "turn your phone" screen: while the screen is taller than wide the game is laid out for
// landscape only, so the engine covers it with this prompt and suspends the game (as a
// minimised window does, sound paused) until the screen is turned back. Every build shows it:
// a phone's browser turned upright, or a desktop window resized narrow.
#include "engine/ui/Overlay.h"

namespace engine {

class PortraitPrompt final : public Overlay {
public:
    static constexpr const char* kText = "turn your phone";

    // Showing since the last frame's overlays ran.
    bool showing() const { return showing_; }

    void update(Engine& engine, double realDt) override;
    void draw(Gui& gui) override;

private:
    bool showing_ = false;
    // What the prompt itself suspended and paused, it resumes; nothing else.
    bool suspendedByUs_ = false, pausedByUs_ = false;
};

} // namespace engine
