#include "engine/ui/UiTextureElement.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Rect UiTextureElement::screenRect(Vec2 screen) const {
    Vec2 at{transform().position().x * screen.x, transform().position().y * screen.y};
    if (const SceneObject* a = anchor.get()) {
        const std::optional<Rect> r = UiSystem::screenRectOf(world(), *a, screen);
        // Its element is not on screen: neither is it, rather than at a place of its own.
        if (!r) return {at.x + pixelInset.x, at.y + pixelInset.y, 0, 0};
        at = {r->x + r->width / 2, r->y + r->height / 2};
    }
    return {at.x + pixelInset.x, at.y + pixelInset.y, pixelInset.width, pixelInset.height};
}

ENGINE_COMPONENT(UiTextureElement) {
    ENGINE_FIELD(texture);
    ENGINE_FIELD(color);
    ENGINE_FIELD(alpha).range(0, 1);
    ENGINE_FIELD(pixelInset);
    ENGINE_FIELD(anchor);
}

} // namespace engine
