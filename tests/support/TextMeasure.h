#pragma once
// How wide a line of text draws, from the same font file and advances the renderer uses, with
// no GL context: layout tests check that labels fit their rectangles on every screen shape.
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class TextMeasure {
public:
    // The renderer's default font; empty() tells whether it could be read.
    TextMeasure();
    bool empty() const { return advances_.empty(); }
    // Width in pixels of the widest line at `px` pixels (Latin-1, as the renderer bakes it).
    float width(std::string_view text, float px) const;
    // Height in pixels of its lines: `px` for one, the font's line height for each of several.
    float height(std::string_view text, float px) const;

private:
    std::vector<float> advances_; // per code point from U+0020, in units of the font size
    float lineHeight_ = 1.2f;     // in units of the font size
};

} // namespace testsupport
