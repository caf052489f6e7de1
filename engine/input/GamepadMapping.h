#pragma once
// A game controller as the keyboard the desktop controls already read: the left stick or the
// d-pad hold the arrow keys, the right and left triggers are + and - (repeating while held, as
// a held key repeats), A is space (fire), B, Back and Start are escape (back). Pure state
// in, key edges out, so the window backend only reads the device.
#include <array>
#include <cstddef>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

// Axes from -1 to 1 (y grows downwards, as pads report it), triggers from 0 to 1.
struct GamepadState {
    float leftX = 0, leftY = 0;
    float leftTrigger = 0, rightTrigger = 0;
    bool dpadLeft = false, dpadRight = false, dpadUp = false, dpadDown = false;
    bool a = false, b = false, back = false, start = false;
};

struct KeyEdge {
    Key key = Key::Unknown;
    bool down = true;
    bool operator==(const KeyEdge&) const = default;
};

class GamepadMapping {
public:
    // A stick direction holds its key past kPress and lets go under kRelease, so a stick
    // resting near the edge of the dead zone does not chatter.
    static constexpr float kPress = 0.5f, kRelease = 0.3f;
    static constexpr float kTriggerPress = 0.5f, kTriggerRelease = 0.25f;
    // Like a keyboard's repeat: the first after kRepeatDelay, then every kRepeatPeriod.
    static constexpr double kRepeatDelay = 0.4, kRepeatPeriod = 0.1;

    // Takes the pad's state at real time `now` (seconds); appends the keys that went down or up.
    void update(const GamepadState& s, double now, std::vector<KeyEdge>& out);
    // Appends an up and a down for each held trigger key whose repeat is due by `now`.
    void repeat(double now, std::vector<KeyEdge>& out);
    // Lets go of everything (the pad was unplugged).
    void release(std::vector<KeyEdge>& out);
    bool held(Key k) const { return held_[std::size_t(k)]; }

private:
    void set(Key k, bool on, double now, std::vector<KeyEdge>& out);

    std::array<bool, std::size_t(Key::Count)> held_{};
    std::array<double, std::size_t(Key::Count)> nextRepeat_{};
    bool stickLeft_ = false, stickRight_ = false, stickUp_ = false, stickDown_ = false;
    bool plus_ = false, minus_ = false;
};

} // namespace engine
