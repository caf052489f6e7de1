#pragma once
// Another placement for the UiRect on the same object, taken when the canvas has fewer
// reference pixels than `belowWidth` across or `belowHeight` up (0: that side never). A dense
// small phone keeps its canvas few units wide (UiCanvas::minUnitMillimetres), and a row of
// finger-sized controls authored for a wide screen has to fold.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"

namespace engine {

class UiCompact final : public Component {
public:
    float belowWidth = 0;
    float belowHeight = 0;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};
    // Multiplies the element's scale (its text and children too) while it applies.
    float scale = 1;

    // Whether it applies on a canvas of `canvas` reference pixels.
    bool appliesTo(Vec2 canvas) const;
    Rect layoutIn(const Rect& parent) const;
};

} // namespace engine
