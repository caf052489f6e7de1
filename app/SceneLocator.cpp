#include "app/SceneLocator.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace app {

std::optional<engine::Vec2> SceneLocator::screenPointOf(std::string_view path) const {
    engine::SceneObject* o = engine_.world().findByPath(path);
    if (!o) return std::nullopt;
    const engine::Vec2 screen = engine_.screenSize();
    if (auto r = laidOut(*o))
        return engine::Vec2{r->x + r->width * 0.5f, screen.y - (r->y + r->height * 0.5f)};
    return screen * 0.5f;
}

std::optional<engine::Rect> SceneLocator::laidOut(const engine::SceneObject& o) const {
    if (!o.getComponent<engine::UiRect>()) return std::nullopt;
    return engine::UiSystem::screenRectOf(engine_.world(), o, engine_.screenSize());
}

} // namespace app
