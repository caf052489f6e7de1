#include "app/ReplayBand.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Sharing.h"
#include "engine/input/Input.h"
#include "packs/ads/AdLayout.h"

namespace app {
namespace {

const engine::Vec3 kInk{0.95f, 0.95f, 0.9f}, kBand{0.05f, 0.06f, 0.08f}, kButton{0.22f, 0.25f, 0.3f},
    kTryColour{0.85f, 0.45f, 0.1f};

} // namespace

ReplayBand::ReplayBand(engine::Engine& engine, std::string notice) : notice_(std::move(notice)) {
    layout_ = layout(engine);
}

ReplayBand::Layout ReplayBand::layout(const engine::Engine& e) {
    const engine::Vec2 screen = e.screenSize();
    const engine::SafeArea in = e.safeArea();
    // Millimetres where the density is known; else a share of the screen a phone's would be.
    const float mm = e.dpi() > 0 ? e.dpi() / 25.4f : std::min(screen.x, screen.y) / 60;
    const float side = std::max(kButtonMillimetres * mm, 24.0f), gap = side * 0.2f;
    // The top centre is the adverts' (their close and skip controls): the band keeps to its left,
    // the way on to its right.
    const engine::Rect close = packs::adlayout::closeControl(screen, in),
                       skip = packs::adlayout::skipControl(screen, in);
    const float keepLeft = std::min(close.x, skip.x) - gap;
    const float keepRight = std::max(close.x + close.width, skip.x + skip.width) + gap;
    Layout l;
    const float top = in.top + gap;
    l.pause = {in.left + gap, top, side, side};
    l.speed = {l.pause.x + side + gap, top, side * 1.3f, side};
    const float labelX = l.speed.x + l.speed.width + gap;
    const float labelWidth = std::max(0.0f, keepLeft - labelX);
    // Text that fits the room it has, never larger than the buttons' own.
    constexpr float kCharWidth = 0.55f;
    l.textPx = std::min(side * 0.42f, labelWidth / (kCharWidth * float(std::string_view(kWatching).size())));
    l.label = {labelX, top, labelWidth, side};
    l.band = {in.left, in.top, labelX + labelWidth - in.left, side + 2 * gap};
    const float right = screen.x - in.right - gap;
    const float tryWidth =
        std::max(side, std::min(side * 0.42f * kCharWidth * 18 + side * 0.5f, right - keepRight));
    l.tryMission = {right - tryWidth, top, tryWidth, side};
    return l;
}

void ReplayBand::viewerInput(engine::Engine& e, const engine::FrameInput& in) {
    layout_ = layout(e);
    if (!notice_.empty()) {
        for (const auto& p : in.pointers)
            if (p.phase == engine::PointerPhase::Began) noticeLeft_ = 0;
        return;
    }
    // Once the recording has played out there is nothing to pause: the keys are the game's.
    if (ended_) paused_ = false;
    for (engine::Key k : in.keysDown)
        if (!ended_ && (k == engine::Key::Escape || k == engine::Key::P || k == engine::Key::Space))
            paused_ = !paused_;
    for (const auto& p : in.pointers) {
        if (p.phase != engine::PointerPhase::Began) continue;
        if (layout_.pause.contains(p.position) && !ended_) {
            paused_ = !paused_;
        } else if (layout_.speed.contains(p.position) && !ended_) {
            speed_ = speed_ >= 4 ? 1 : speed_ * 2;
            e.sharing().setReplaySpeed(speed_);
        } else if (ended_ && layout_.tryMission.contains(p.position)) {
            e.sharing().tryMission();
        }
    }
}

void ReplayBand::update(engine::Engine& e, double realDt) {
    layout_ = layout(e);
    speed_ = e.sharing().replaySpeed();
    if (!notice_.empty()) noticeLeft_ = std::max(0.0, noticeLeft_ - realDt);
}

void ReplayBand::draw(engine::Gui& gui) {
    const Layout& l = layout_;
    if (!notice_.empty()) {
        if (noticeLeft_ <= 0) return;
        // One line, as large as the band's own text would be, narrowed to fit the screen.
        const float chars = 0.55f * float(notice_.size()), most = gui.screenWidth() * 0.9f;
        const float px = std::min(l.label.height * 0.42f, most / (chars + 2));
        const float w = px * (chars + 2), h = px * 2.6f;
        const engine::Rect r{(gui.screenWidth() - w) / 2, gui.screenHeight() * 0.35f, w, h};
        gui.drawTexture(r, {}, kBand, 0.95f);
        gui.drawText(r, notice_, px, kInk, 1);
        return;
    }
    gui.drawTexture(l.band, {}, kBand, 0.75f);
    gui.drawText(l.label, paused_ ? "Replay paused" : kWatching, l.textPx, kInk, 1);
    gui.drawTexture(l.pause, {}, kButton, ended_ ? 0.4f : 1);
    if (paused_) {
        // A play triangle, drawn as three shrinking bars.
        const float u = l.pause.width / 10;
        for (int i = 0; i < 3; ++i)
            gui.drawTexture({l.pause.x + u * (3 + float(i) * 1.5f), l.pause.y + u * (2.5f + float(i)),
                             u * 1.5f, l.pause.height - u * (5 + float(i) * 2)},
                            {}, kInk, 1);
    } else {
        const float u = l.pause.width / 10;
        gui.drawTexture({l.pause.x + u * 3, l.pause.y + u * 2.5f, u * 1.4f, l.pause.height - u * 5}, {}, kInk,
                        1);
        gui.drawTexture({l.pause.x + u * 5.6f, l.pause.y + u * 2.5f, u * 1.4f, l.pause.height - u * 5}, {},
                        kInk, 1);
    }
    gui.drawTexture(l.speed, {}, kButton, ended_ ? 0.4f : 1);
    gui.drawText(l.speed, std::to_string(speed_) + "x", l.textPx, kInk, ended_ ? 0.4f : 1);
    if (ended_) {
        gui.drawTexture(l.tryMission, {}, kTryColour, 1);
        const float px = std::min(l.label.height * 0.42f, l.tryMission.width / (0.55f * 18));
        gui.drawText(l.tryMission, kTry, px, kInk, 1);
    }
}

} // namespace app
