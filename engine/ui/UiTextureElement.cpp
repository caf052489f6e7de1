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
    t.about("a picture drawn over the 3D view outside any canvas, placed by its object's position on screen");
    ENGINE_FIELD(texture).about("the picture");
    ENGINE_FIELD(color).about("tint multiplied into the picture");
    ENGINE_FIELD(alpha).range(0, 1).about("opacity, 0 clear to 1 solid");
    ENGINE_FIELD(pixelInset)
        .about("offset and size in pixels from the object's place on screen: x, y, width, height");
    ENGINE_FIELD(anchor).about("a UI element the picture stays centred on instead of the object's place");
}

} // namespace engine
