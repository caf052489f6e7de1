#pragma once
// The root of a retained-UI hierarchy: every UiRect below it is laid out in a canvas that
// covers the screen. With scaleWithScreen the canvas keeps referenceResolution's units, so an
// element authored for that resolution keeps its share of any screen. The canvas covers the
// screen less the engine's safe-area insets and reserved strips, and scales to what is left.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"

namespace engine {

class UiCanvas final : public Component {
public:
    Vec2 referenceResolution{800, 600};
    // 0 follows the screen width, 1 its height, between them a blend (in log space, so a
    // screen twice as wide and half as high keeps scale 1 at 0.5).
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreen = true;
    // Canvases draw and take pointers in ascending order; the higher one is on top.
    int sortOrder = 0;
    // On a screen whose density is known, a reference pixel is never drawn smaller than this
    // many millimetres (0: no floor), so a finger-sized button and a readable label keep their
    // size on a small, dense phone. The canvas then has fewer units than referenceResolution.
    float minUnitMillimetres = 0;

    // Screen pixels per canvas unit, for a canvas area of `screen` pixels.
    float scaleFactor(Vec2 screen) const;
    // Where the canvas lies on a screen of `screen` pixels: pixels, origin bottom-left.
    Rect area(Vec2 screen) const;
};

} // namespace engine
