#include "hud/guiTextureset.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiTextureElement.h"

namespace game {

void guiTextureset::onCreate() {
    auto* element = object().getComponent<engine::UiTextureElement>();
    if (!element) return;
    const float screenHeight = engine().screenSize().y;
    engine::Rect r = element->pixelInset;
    r.width = r.width * (screenHeight / 470);
    r.height = r.height * (screenHeight / 470);
    // The authored x and y are dropped: at 940 pixels, 100 by 50 becomes 200 by 100 at -100, -50.
    r.x = -r.width * 0.5f;
    r.y = -r.height * 0.5f;
    element->pixelInset = r;
}

ENGINE_COMPONENT(guiTextureset) {
    t.about("fits a screen picture to the screen's height and centres it on its place");
}

} // namespace game
