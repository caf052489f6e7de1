#include "tests/support/TextMeasure.h"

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
constexpr unsigned kFirst = 32, kCount = 224;

} // namespace

TextMeasure::TextMeasure() {
    std::ifstream in(kFont, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return;
    const float scale = stbtt_ScaleForPixelHeight(&info, 1);
    for (unsigned cp = kFirst; cp < kFirst + kCount; ++cp) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, int(cp), &advance, &bearing);
        advances_.push_back(float(advance) * scale);
    }
}

float TextMeasure::width(std::string_view line, float px) const {
    float w = 0;
    for (std::size_t i = 0; i < line.size();) {
        const unsigned cp = engine::nextCodepoint(line, i);
        if (cp >= kFirst && cp < kFirst + kCount) w += advances_[cp - kFirst];
    }
    return w * px;
}

} // namespace testsupport
