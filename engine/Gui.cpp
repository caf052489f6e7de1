/*
 * Drops draws made outside the repaint pass, so code that runs in several passes does not queue
 * its texture repeatedly.
 */
#include "engine/Gui.h"

namespace engine {

void Gui::drawTexture(Rect r, const TextureRef& texture) {
    if (pass_ == GuiPassKind::Repaint) draws_.push_back({r, texture});
}

} // namespace engine
