#pragma once
// Input as the game sees it, one frame at a time. A backend (window, or a script)
// fills a FrameInput before each frame; components read it through Input.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Pointer.h"

namespace engine {

// Keys the game and its desktop controls use. Escape is the phone's back key.
enum class Key : std::uint8_t {
    Unknown,
    Escape,
    Space,
    Enter,
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    W,
    S,
    Plus,
    Minus,
    P,
    F1,
    F11,
    Count
};

const char* keyName(Key key);
// Parses a key name as written in input scripts ("escape", "space", "left", "a", "+" ...);
// Key::Unknown when it is none of them.
Key keyFromName(std::string_view name);

// A press on a UI element named by scene path. Scripted runs report these beside the
// pointer events because headless runs have no hit testing to turn a point into a button.
struct UiPress {
    std::string path;
    bool down = true; // false: the press was let go
};

// Everything that happened between two frames.
struct FrameInput {
    std::vector<Key> keysDown; // went down this frame
    std::vector<Key> keysUp;   // went up this frame
    std::vector<Key> keysHeld; // held at the end of the frame
    std::vector<PointerEvent> pointers;
    std::vector<UiPress> uiPresses;
    float wheel = 0;
    bool quitRequested = false;
    void clear() { *this = FrameInput{}; }
};

class Input {
public:
    const FrameInput& frame() const { return frame_; }
    void setFrame(FrameInput f) { frame_ = std::move(f); }

    bool keyDown(Key k) const;
    bool keyUp(Key k) const;
    bool keyHeld(Key k) const;
    // Any key or pointer press began this frame (a screen tap counts).
    bool anyKeyDown() const;
    // Any key (not a tap) went down this frame.
    bool anyKeyboardKeyDown() const;

private:
    FrameInput frame_;
};

} // namespace engine
