#include "engine/input/GamepadMapping.h"

#include <algorithm>

namespace engine {
namespace {

// Past `press` turns on, under `release` turns off, in between keeps what it was.
bool hysteresis(bool was, float v, float press, float release) {
    return was ? v > release : v > press;
}

} // namespace

void GamepadMapping::set(Key k, bool on, double now, std::vector<KeyEdge>& out) {
    auto i = std::size_t(k);
    // Only a change makes an edge, so repeated updates with the same state append nothing.
    if (held_[i] == on) return;
    held_[i] = on;
    if (on) nextRepeat_[i] = now + kRepeatDelay;
    out.push_back({k, on});
}

void GamepadMapping::update(const GamepadState& s, double now, std::vector<KeyEdge>& out) {
    // Negated so that left counts as positive: -0.6 presses, -0.4 keeps the key held, -0.2 lets
    // go.
    stickLeft_ = hysteresis(stickLeft_, -s.leftX, kPress, kRelease);
    stickRight_ = hysteresis(stickRight_, s.leftX, kPress, kRelease);
    stickUp_ = hysteresis(stickUp_, -s.leftY, kPress, kRelease);
    stickDown_ = hysteresis(stickDown_, s.leftY, kPress, kRelease);
    plus_ = hysteresis(plus_, s.rightTrigger, kTriggerPress, kTriggerRelease);
    minus_ = hysteresis(minus_, s.leftTrigger, kTriggerPress, kTriggerRelease);
    set(Key::Left, stickLeft_ || s.dpadLeft, now, out);
    set(Key::Right, stickRight_ || s.dpadRight, now, out);
    set(Key::Up, stickUp_ || s.dpadUp, now, out);
    set(Key::Down, stickDown_ || s.dpadDown, now, out);
    set(Key::Plus, plus_, now, out);
    set(Key::Minus, minus_, now, out);
    set(Key::Space, s.a, now, out);
    set(Key::Escape, s.b || s.back || s.start, now, out);
}

void GamepadMapping::repeat(double now, std::vector<KeyEdge>& out) {
    for (Key k : {Key::Plus, Key::Minus}) {
        auto i = std::size_t(k);
        // Pressed at 10.0, a trigger key first repeats at 10.4 and is next due at 10.5.
        if (!held_[i] || now < nextRepeat_[i]) continue;
        // One repeat a call: a stalled frame does not step the power several times at once.
        nextRepeat_[i] = std::max(nextRepeat_[i] + kRepeatPeriod, now);
        out.push_back({k, false});
        out.push_back({k, true});
    }
}

void GamepadMapping::release(std::vector<KeyEdge>& out) {
    for (std::size_t i = 0; i < held_.size(); ++i)
        if (held_[i]) {
            held_[i] = false;
            out.push_back({Key(i), false});
        }
    // Without this, a stick at 0.4 after reconnecting would still count as pressed.
    stickLeft_ = stickRight_ = stickUp_ = stickDown_ = plus_ = minus_ = false;
}

} // namespace engine
