#pragma once
// A texture drawn in screen space outside any canvas: its object's position x and y place it
// in normalised screen coordinates (origin bottom-left), and pixelInset offsets and sizes it
// in pixels from there. Drawn over the 3D view and under the canvases.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiRect.h" // the rectangle field

namespace engine {

class UiTextureElement : public Component {
public:
    TextureRef texture;
    Vec3 color = Vec3::one();
    float alpha = 1;
    Rect pixelInset;
    // A retained-UI element whose centre is the normalised position instead of the object's,
    // so the texture stays centred on that element on every screen shape; while the element
    // is not laid out (it or its canvas inactive), the texture has no size and draws nothing.
    ObjectRef anchor;

    // Where it is drawn for a screen of `screen` pixels: origin bottom-left.
    Rect screenRect(Vec2 screen) const;
};

} // namespace engine
