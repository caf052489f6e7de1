#pragma once
// The keys a preference written from outside the game may have: `salvo prefs set` and an input
// script's `pref` lines both ask here. `prefs list` prints key=value lines, so a key with "=" or
// a line break would read back as another key, and one with a control character could drive the
// terminal. The game's own keys are plain words.
#include <string>
#include <string_view>

namespace engine {

// "" when the key may be stored, else why not ("a key cannot ...").
std::string prefKeyProblem(std::string_view key);

} // namespace engine
