#include "engine/ui/PortraitPrompt.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/ui/Gui.h"

namespace engine {

void PortraitPrompt::update(Engine& engine, double) {
    const Vec2 s = engine.screenSize();
    showing_ = s.y > s.x;
    if (showing_) {
        // Checked every frame: something else may resume the game while the prompt is up.
        if (!engine.suspended()) {
            engine.setSuspended(true);
            suspendedByUs_ = true;
        }
        if (!engine.audio().paused()) {
            engine.audio().setPaused(true);
            pausedByUs_ = true;
        }
        return;
    }
    // A game or sound that was already stopped throughout leaves its flag false, so it stays
    // stopped here.
    if (suspendedByUs_) engine.setSuspended(false);
    if (pausedByUs_) engine.audio().setPaused(false);
    suspendedByUs_ = pausedByUs_ = false;
}

void PortraitPrompt::draw(Gui& gui) {
    if (!showing_) return;
    const float w = gui.screenWidth(), h = gui.screenHeight(), unit = std::min(w, h);
    gui.drawTexture({0, 0, w, h}, {}, {0.06f, 0.07f, 0.09f}, 1);
    // A phone on its side: the way to hold it.
    const float pw = unit * 0.42f, ph = unit * 0.22f, line = std::max(2.0f, unit * 0.012f);
    const Rect phone{(w - pw) * 0.5f, h * 0.38f - ph * 0.5f, pw, ph};
    const Vec3 light{0.92f, 0.92f, 0.88f};
    gui.drawTexture(phone, {}, light, 1);
    gui.drawTexture({phone.x + line, phone.y + line, phone.width - 2 * line, phone.height - 2 * line}, {},
                    {0.06f, 0.07f, 0.09f}, 1);
    gui.drawTexture(
        {phone.x + phone.width - line * 3.5f, phone.y + phone.height * 0.35f, line, phone.height * 0.3f}, {},
        light, 1);
    gui.drawText({0, h * 0.55f, w, unit * 0.12f}, kText, unit * 0.075f, light, 1);
}

} // namespace engine
