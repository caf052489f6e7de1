#include "engine/ui/UiTextureElement.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace engine {

Rect UiTextureElement::screenRect(Vec2 screen) const {
    const Vec3 p = transform().position();
    return {p.x * screen.x + pixelInset.x, p.y * screen.y + pixelInset.y, pixelInset.width, pixelInset.height};
}

ENGINE_COMPONENT(UiTextureElement) {
    ENGINE_FIELD(texture);
    ENGINE_FIELD(color);
    ENGINE_FIELD(alpha).range(0, 1);
    ENGINE_FIELD(pixelInset);
}

} // namespace engine
