#pragma once
// Text from outside the game (a file name, a preference key, a scene name) shown on a terminal.
// A control character, a C1 control or a byte that is not UTF-8 could start an escape sequence
// or a second line; each is written as \xNN (a line break as \n), the rest as it stands.
#include <string>
#include <string_view>

namespace engine {

enum class Backslash : bool {
    Keep,   // messages: a path's backslash stays
    Escape, // listings: written \\ too, so each shown text reads back to one text only
};

std::string printable(std::string_view s, Backslash backslash = Backslash::Keep);

// What printable would change: a control character (C0, DEL or C1), or bytes that are not UTF-8.
enum class TextFault : unsigned char { None, Control, NotUtf8 };
TextFault textFault(std::string_view s);

} // namespace engine
