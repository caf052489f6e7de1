#include "engine/ui/UiCanvas.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"

namespace engine {

float UiCanvas::scaleFactor(Vec2 screen) const {
    if (!scaleWithScreen || referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 ||
        screen.y <= 0)
        return 1;
    const float m = clamp01(matchWidthOrHeight);
    const float lw = engine::dmath::log2(screen.x / referenceResolution.x),
                lh = engine::dmath::log2(screen.y / referenceResolution.y);
    const float fit = engine::dmath::exp2(lerp(lw, lh, m));
    const float dpi = engine().dpi();
    if (!(minUnitMillimetres > 0) || dpi <= 0) return fit;
    return std::max(fit, minUnitMillimetres * dpi / 25.4f);
}

Rect UiCanvas::area(Vec2 screen) const {
    const SafeArea a = engine().uiInsets();
    // Insets wider than the screen leave an empty area rather than a negative one.
    const float w = std::max(0.0f, screen.x - a.left - a.right),
                h = std::max(0.0f, screen.y - a.top - a.bottom);
    return {std::min(a.left, screen.x), std::min(a.bottom, screen.y), w, h};
}

ENGINE_COMPONENT(UiCanvas) {
    t.about("the root of a UI screen: lays out every element below it over the screen");
    ENGINE_FIELD(referenceResolution).about("the screen size the UI was laid out for, in reference pixels");
    ENGINE_FIELD(matchWidthOrHeight)
        .range(0, 1)
        .about("0 scales with the screen's width, 1 with its height, between them a blend");
    ENGINE_FIELD(scaleWithScreen)
        .about("keeps each element's share of any screen; off: one reference pixel is one pixel");
    ENGINE_FIELD(sortOrder).about("canvases draw and take taps in ascending order; the higher one is on top");
    ENGINE_FIELD(minUnitMillimetres)
        .about("on a small dense phone a reference pixel is never drawn smaller than this; 0 no floor");
}

} // namespace engine
