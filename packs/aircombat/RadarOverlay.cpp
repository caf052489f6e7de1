#include "packs/aircombat/RadarOverlay.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentType.h"
#include "engine/core/World.h"

namespace aircombat {

bool RadarOverlay::blipOffset(engine::Vec3 world, engine::Vec2& offset) const {
    const engine::Transform& self = transform();
    engine::Vec3 f = self.forward();
    // Flattened so that pitching the object does not squeeze the display; height differences are
    // ignored as well.
    f.y = 0;
    // Looking straight up or down leaves no heading, so world forward stands in.
    f = f.sqrLength() > 1e-8f ? f.normalized() : engine::Vec3::forward();
    const engine::Vec3 r{f.z, 0, -f.x};
    const engine::Vec3 rel = world - self.position();
    // Facing +z with a range of 250, an enemy 125 to the right gives (0.5, 0). The offset is
    // written even when the result is false.
    offset = {engine::dot(rel, r) / range, engine::dot(rel, f) / range};
    return offset.x * offset.x + offset.y * offset.y <= 1;
}

void RadarOverlay::onGui(engine::Gui& gui) {
    if (gui.pass() != engine::GuiPassKind::Repaint) return;
    // On a 1920 by 1080 screen a share of 0.7 gives a disc 756 pixels across.
    const float side = std::min(gui.screenWidth(), gui.screenHeight()) * screenShare;
    const engine::Vec2 centre = gui.screenSize() * 0.5f;
    const engine::TextureRef disc{"builtin:round"};
    gui.drawTexture({centre.x - side / 2, centre.y - side / 2, side, side}, disc, panelColor, 0.85f);
    const float ring = side * 0.5f;
    gui.drawTexture({centre.x - ring / 2, centre.y - ring / 2, ring, ring}, disc, panelColor * 1.6f, 0.5f);
    // The 6 pixel minimum takes over when the disc is under 200 pixels.
    const float dot = std::max(6.0f, side * 0.03f);
    gui.drawTexture({centre.x - dot / 2, centre.y - dot / 2, dot, dot}, disc, engine::Vec3::one(), 1);

    static const engine::TagId enemy = engine::Tag::id("Enemy");
    world().findAllWithTag(enemy, enemies_);
    for (engine::SceneObject* e : enemies_) {
        engine::Vec2 o;
        if (!blipOffset(e->transform().position(), o)) continue;
        // Screen y grows downwards: ahead is up.
        const float x = centre.x + o.x * side / 2, y = centre.y - o.y * side / 2;
        // An offset of (0.5, 0) on a 756 pixel disc lands 189 pixels right of the centre; half the
        // dot is taken off to centre it there.
        gui.drawTexture({x - dot / 2, y - dot / 2, dot, dot}, disc, blipColor, 1);
    }
}

ENGINE_COMPONENT(RadarOverlay) {
    t.about("the air-combat radar: a disc on screen with every \"Enemy\" in range as a blip, heading up");
    ENGINE_FIELD(range).about("world units from the centre to the rim");
    ENGINE_FIELD(screenShare).about("size of the disc as a share of the screen's shorter side");
    ENGINE_FIELD(panelColor).about("colour of the disc");
    ENGINE_FIELD(blipColor).about("colour of an enemy's blip");
}

} // namespace aircombat
