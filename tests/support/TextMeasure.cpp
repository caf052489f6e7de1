#include "tests/support/TextMeasure.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// A private copy of the rasteriser's metrics code: the renderer keeps its own static.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/core/Utf8.h"

namespace testsupport {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Covers code points 32 to 255. Entry i belongs to code point 32 + i, so 'A' (65) is entry 33.
constexpr unsigned kFirst = 32, kCount = 224;

} // namespace

TextMeasure::TextMeasure() {
    std::ifstream in(kFont, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return;
    const float scale = stbtt_ScaleForPixelHeight(&info, 1);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    lineHeight_ = float(ascent - descent + gap) * scale;
    for (unsigned cp = kFirst; cp < kFirst + kCount; ++cp) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(cp), &advance, &bearing);
        advances_.push_back(float(advance) * scale);
    }
}

float TextMeasure::width(std::string_view text, float px) const {
    // Lines break at '\n', as the renderer draws them: the widest one.
    float widest = 0, w = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned cp = engine::nextCodepoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, w);
            w = 0;
        } else if (cp >= kFirst && cp < kFirst + kCount) {
            w += advances_[cp - kFirst];
        }
    }
    return std::max(widest, w) * px;
}

float TextMeasure::height(std::string_view text, float px) const {
    const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
    return lines > 1 ? float(lines) * lineHeight_ * px : px;
}

} // namespace testsupport
