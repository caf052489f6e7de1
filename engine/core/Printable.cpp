#include "engine/core/Printable.h"

#include <cstdio>

namespace engine {
namespace {

// The length of the well-formed UTF-8 sequence at s[i] (no overlong form, no surrogate, at most
// U+10FFFF) and its code point; 0 when the bytes there are not one.
std::size_t sequenceAt(std::string_view s, std::size_t i, unsigned& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned c = b(0);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n = 0;
    unsigned min = 0;
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2, min = 0x80, cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3, min = 0x800, cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (b(k) & 0x3f);
    }
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

bool isControl(unsigned cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

void appendHex(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        char buf[5];
        std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
        out += buf;
    }
}

} // namespace

std::string printable(std::string_view s, Backslash backslash) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        const std::size_t n = sequenceAt(s, i, cp);
        const std::string_view bytes = s.substr(i, n ? n : 1);
        i += bytes.size();
        if (n == 0 || isControl(cp)) {
            if (cp == '\n' && n)
                out += "\\n";
            else
                appendHex(out, bytes);
        } else if (cp == '\\' && backslash == Backslash::Escape) {
            out += "\\\\";
        } else {
            out += bytes;
        }
    }
    return out;
}

TextFault textFault(std::string_view s) {
    TextFault fault = TextFault::None;
    for (std::size_t i = 0; i < s.size();) {
        unsigned cp = 0;
        const std::size_t n = sequenceAt(s, i, cp);
        if (n == 0) return TextFault::NotUtf8;
        if (isControl(cp)) fault = TextFault::Control;
        i += n;
    }
    return fault;
}

} // namespace engine
