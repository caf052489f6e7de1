#include "packs/ads/AdLayout.h"

#include <algorithm>

namespace packs::adlayout {

float density(engine::Vec2 screen) {
    // 1080 by 1920 gives 3; under 360 pixels the floor of 1 stops further shrinking.
    return std::max(1.0f, std::min(screen.x, screen.y) / 360.0f);
}

namespace {
// What the system leaves of the screen: x, y from the top-left, width, height.
engine::Rect usable(engine::Vec2 screen, const engine::SafeArea& safe) {
    return {safe.left, safe.top, std::max(0.0f, screen.x - safe.left - safe.right),
            std::max(0.0f, screen.y - safe.top - safe.bottom)};
}
} // namespace

engine::Rect bannerRect(AdSize size, AdPosition position, engine::Vec2 screen, const engine::SafeArea& safe) {
    const float d = density(screen);
    const engine::Rect area = usable(screen, safe);
    float w, h;
    if (size == AdSize::SmartBanner) {
        const float heightUnits = screen.y / d;
        w = area.width;
        h = (heightUnits <= 400 ? 32 : heightUnits <= 720 ? 50 : 90) * d;
    } else {
        w = 300 * d;
        h = 250 * d;
    }
    const float x =
        position == AdPosition::TopRight ? area.x + area.width - w : area.x + (area.width - w) / 2;
    return {x, area.y, w, h};
}

engine::Rect closeControl(engine::Vec2 screen, const engine::SafeArea& safe) {
    const float s = 48 * density(screen);
    const engine::Rect area = usable(screen, safe);
    return {area.x + (area.width - s) / 2, area.y, s, s};
}

engine::Rect skipControl(engine::Vec2 screen, const engine::SafeArea& safe) {
    const float d = density(screen);
    const float w = 96 * d, h = 40 * d;
    const engine::Rect area = usable(screen, safe);
    return {area.x + (area.width - w) / 2, area.y + 4 * d, w, h};
}

engine::Rect countdownBar(engine::Vec2 screen, const engine::SafeArea& safe, float fractionLeft) {
    const float d = density(screen);
    const engine::Rect area = usable(screen, safe);
    const float full = area.width - 32 * d;
    return {area.x + 16 * d, area.y + area.height - 24 * d, full * std::clamp(fractionLeft, 0.0f, 1.0f),
            8 * d};
}

engine::Rect accentIn(const engine::Rect& a) {
    // A strip puts it at the right end, anything squarer along the bottom.
    if (a.width > 4 * a.height)
        return {a.x + a.width - a.height * 2.6f, a.y + a.height * 0.2f, a.height * 2.4f, a.height * 0.6f};
    // The cap at 0.4 of the width keeps it wide on tall adverts; 300 by 250 gives 150 by 45.
    const float w = a.width * 0.5f, h = std::min(a.height * 0.18f, w * 0.4f);
    return {a.x + (a.width - w) / 2, a.y + a.height - h * 1.6f, w, h};
}

void drawHouseAdvert(engine::Gui& gui, const engine::Rect& a, const engine::GuiLook& body) {
    gui.drawLook(a, body);
    const engine::Rect accent = accentIn(a);
    engine::Rect icon, line;
    // Must stay the same test as in accentIn(), or the text would be laid out for the other accent
    // position.
    if (a.width > 4 * a.height) {
        const float s = a.height * 0.7f;
        icon = {a.x + a.height * 0.15f, a.y + a.height * 0.15f, s, s};
        line = {icon.x + s * 1.3f, a.y + a.height * 0.25f, std::max(0.0f, accent.x - icon.x - s * 1.6f),
                a.height * 0.18f};
    } else {
        const float s = std::min(a.width, a.height) * 0.3f;
        icon = {a.x + (a.width - s) / 2, a.y + a.height * 0.1f, s, s};
        line = {a.x + a.width * 0.2f, icon.y + s * 1.25f, a.width * 0.6f, std::max(4.0f, a.height * 0.05f)};
    }
    gui.drawLook(icon, kIconLook);
    gui.drawLook(line, kTextLook);
    gui.drawLook({line.x, line.y + line.height * 1.8f, line.width * 0.7f, line.height}, kTextLook);
    gui.drawLook(accent, kAccentLook);
}

} // namespace packs::adlayout
