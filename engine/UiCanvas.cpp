/*
 * Works out how much a canvas is enlarged for a screen, and registers the settings that decide it.
 */
#include "engine/UiCanvas.h"

#include <cmath>

#include "engine/ComponentType.h"

namespace engine {

float UiCanvas::scaleFactor(Vec2 screen) const {
    if (!scaleWithScreen || referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    const float m = clamp01(matchWidthOrHeight);
    // Blending logarithms treats doubling and halving evenly: at twice the reference width, equal
    // height and a match of 0.5, the logs 1 and 0 give 2^0.5, about 1.41.
    const float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    return std::exp2(lerp(lw, lh, m));
}

ENGINE_COMPONENT(UiCanvas) {
    t.field("referenceResolution", &UiCanvas::referenceResolution);
    t.field("matchWidthOrHeight", &UiCanvas::matchWidthOrHeight);
    t.field("scaleWithScreen", &UiCanvas::scaleWithScreen);
    t.field("sortOrder", &UiCanvas::sortOrder);
}

} // namespace engine
