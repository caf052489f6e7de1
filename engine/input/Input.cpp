#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace engine {
namespace {

// Indexed by Key; the script names are the ones players see in docs, so keep them stable.
constexpr std::array<const char*, std::size_t(Key::Count)> kNames = {
    "unknown", "escape", "space", "enter", "left", "right", "up", "down", "a",
    "d",       "w",      "s",     "+",     "-",    "p",     "f1", "f11",
};

bool contains(const std::vector<Key>& keys, Key k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

} // namespace

const char* keyName(Key key) {
    auto i = std::size_t(key);
    // A value past the table, Count included, reads as "unknown".
    return i < kNames.size() ? kNames[i] : kNames[0];
}

Key keyFromName(std::string_view name) {
    // Word forms beside the "+" and "-" found in the table.
    if (name == "plus") return Key::Plus;
    if (name == "minus") return Key::Minus;
    // Starts past "unknown", which ends in the same fallback as an unmatched name.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (name == kNames[i]) return Key(i);
    return Key::Unknown;
}

bool Input::keyDown(Key k) const {
    return contains(frame_.keysDown, k);
}
bool Input::keyUp(Key k) const {
    return contains(frame_.keysUp, k);
}
bool Input::keyHeld(Key k) const {
    return contains(frame_.keysHeld, k);
}

bool Input::anyKeyDown() const {
    // Only a pointer's first phase counts, so a finger resting on the screen is not a new press.
    return !frame_.keysDown.empty() ||
           std::any_of(frame_.pointers.begin(), frame_.pointers.end(),
                       [](const PointerEvent& p) { return p.phase == PointerPhase::Began; });
}

bool Input::anyKeyboardKeyDown() const {
    return !frame_.keysDown.empty();
}

} // namespace engine
