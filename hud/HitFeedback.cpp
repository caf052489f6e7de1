#include "hud/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace game {

namespace {
const engine::Vec3 kDestroyed{1.0f, 0.42f, 0.3f};
const engine::Vec3 kDamage{1.0f, 1.0f, 1.0f};
const engine::Vec3 kCash{1.0f, 0.84f, 0.3f};
} // namespace

std::vector<std::string> HitFeedback::linesFor(const Strike& s) {
    std::vector<std::string> lines;
    linesFor(s, lines);
    return lines;
}

void HitFeedback::linesFor(const Strike& s, std::vector<std::string>& lines) {
    lines.clear();
    // The last few points a target had are no news once it is destroyed ("HIT -4").
    if (s.destroyed)
        lines.push_back("DESTROYED");
    else if (s.damage > 0)
        lines.push_back("HIT -" + std::to_string(std::lround(s.damage)));
    if (s.cash > 0) lines.push_back("+" + std::to_string(s.cash));
}

engine::UiText* HitFeedback::textOf(std::size_t i) const {
    engine::SceneObject* o = i < Floaters.size() ? Floaters[i].get() : nullptr;
    return o ? o->getComponentInChildren<engine::UiText>(true) : nullptr;
}

void HitFeedback::onCreate() {
    live_.assign(Floaters.size(), {});
    lines_.reserve(3);
    for (const auto& f : Floaters)
        if (engine::SceneObject* o = f.get()) o->setActive(false);
}

void HitFeedback::rocketStruck(const engine::SceneObject&, const Strike& strike) {
    std::vector<std::string>& lines = lines_;
    linesFor(strike, lines);
    // Stacked on screen under the top line, which floats over the point.
    float below = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool big = strike.destroyed && i == 0;
        const engine::Vec3 color = big ? kDestroyed : (lines[i][0] == '+' ? kCash : kDamage);
        below +=
            show(strike.point + engine::Vec3{0, Height, 0}, below, lines[i], color, big ? 40.0f : 32.0f) + 4;
    }
}

float HitFeedback::show(engine::Vec3 point, float below, const std::string& text, engine::Vec3 color,
                        float size) {
    const float height = size + 14;
    if (Floaters.empty()) return height;
    if (live_.size() != Floaters.size()) live_.assign(Floaters.size(), {});
    const std::size_t i = next_++ % Floaters.size();
    engine::SceneObject* o = Floaters[i].get();
    engine::UiText* t = textOf(i);
    if (!o || !t) return height;
    live_[i] = {point, below, 0, true};
    t->text = text;
    t->color = color;
    t->fontSize = size;
    // The backing fits the line: about half the font size a character, plus a margin.
    if (auto* r = o->getComponent<engine::UiRect>())
        r->size = {float(text.size()) * size * 0.62f + 28, height};
    o->setActive(true);
    return height;
}

engine::Camera* HitFeedback::viewingCamera() const {
    // The action camera wins while it is active and enabled, so the texts are projected through
    // the view being watched.
    if (engine::SceneObject* cam = ActionCam.get(); cam && cam->activeInHierarchy())
        if (auto* c = cam->getComponent<engine::Camera>(); c && c->enabled()) return c;
    return engine::Camera::main(world());
}

void HitFeedback::onLateFrame() {
    if (showing() == 0) return; // between strikes: nothing to place
    const float dt = clock().unscaledDelta();
    engine::Camera* cam = viewingCamera();
    const engine::Vec2 screen = engine().screenSize();
    const auto* canvas = object().getComponent<engine::UiCanvas>();
    const float scale = canvas ? canvas->scaleFactor(screen) : 1.0f;
    const engine::Rect area = canvas ? canvas->area(screen) : engine::Rect{0, 0, screen.x, screen.y};
    for (std::size_t i = 0; i < live_.size() && i < Floaters.size(); ++i) {
        Floater& f = live_[i];
        engine::SceneObject* o = Floaters[i].get();
        engine::UiText* t = textOf(i);
        if (!f.live || !o || !t) continue;
        f.age += dt;
        if (f.age >= Life) {
            f.live = false;
            o->setActive(false);
            continue;
        }
        const engine::Vec3 s = cam ? cam->worldToScreenPoint(f.point) : engine::Vec3{0, 0, -1};
        const float k = f.age / Life;
        // Full for the first half of its life, then fading; hidden while the point is behind the camera.
        const float alpha = s.z > 0 ? std::min(1.0f, 2 - 2 * k) : 0.0f;
        t->alpha = alpha;
        if (auto* back = o->getComponent<engine::UiImage>()) back->alpha = alpha * BackingAlpha;
        if (auto* r = o->getComponent<engine::UiRect>()) {
            // Kept on the canvas and under its top band (the mission's title and armour).
            const float w = area.width / scale, h = area.height / scale;
            const float top = h - TopMargin - f.below - r->size.y * 0.5f;
            const float x = std::clamp((s.x - area.x) / scale, r->size.x * 0.5f,
                                       std::max(r->size.x * 0.5f, w - r->size.x * 0.5f));
            r->position = {x, std::min((s.y - area.y) / scale + Rise * k - f.below, top)};
        }
    }
}

int HitFeedback::showing() const {
    int n = 0;
    // Counts texts still running, including those hidden because their point is behind the camera.
    for (const Floater& f : live_) n += f.live;
    return n;
}

ENGINE_COMPONENT(HitFeedback) {
    t.about("what a strike did, floating up from where it struck: damage, cash paid and a destroyed target");
    ENGINE_FIELD(Floaters).about("the labels it reuses, oldest first");
    ENGINE_FIELD(ActionCam).about("the action-camera object, whose camera places the texts while it runs");
    ENGINE_FIELD(Life).atLeast(0).unit("s").about("how long a text shows, in real time");
    ENGINE_FIELD(Rise).about("canvas units a text climbs over its life");
    ENGINE_FIELD(Height).unit("m").about("height over the strike of the top line");
    ENGINE_FIELD(BackingAlpha).atLeast(0).about("opacity of a text's backing at full strength");
    ENGINE_FIELD(TopMargin).atLeast(0).about("canvas units kept clear at the top");
}

} // namespace game
