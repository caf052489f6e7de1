#include "engine/ui/UiTextureElement.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace engine {

Rect UiTextureElement::screenRect(Vec2 screen) const {
    const Vec3 p = transform().position();
    return {p.x * screen.x + pixelInset.x, p.y * screen.y + pixelInset.y, pixelInset.width, pixelInset.height};
}

ENGINE_COMPONENT(UiTextureElement) {
    t.field("texture", &UiTextureElement::texture);
    t.field("color", &UiTextureElement::color);
    t.field("alpha", &UiTextureElement::alpha);
    t.field("pixelInset", &UiTextureElement::pixelInset);
}

} // namespace engine
