#include "tests/support/TextMeasure.h"

#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h> // its implementation is compiled with the renderer

namespace testsupport {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr unsigned kFirst = 32, kCount = 224;

unsigned next(std::string_view s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return '?';
    unsigned cp = c & (0x3f >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    return cp;
}

} // namespace

TextMeasure::TextMeasure() {
    std::ifstream in(kFont, std::ios::binary);
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        const unsigned cp = next(line, i);
        if (cp >= kFirst && cp < kFirst + kCount) w += advances_[cp - kFirst];
    }
    return w * px;
}

} // namespace testsupport
