#include "hud/AimArc.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/Fire.h"
#include "common/PrefKeys.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"

namespace game {

void AimArc::arc(engine::Vec3 from, engine::Vec3 v, float gravity, float ground, int count,
                 std::vector<engine::Vec3>& out) {
    out.clear();
    const float drop = from.y - ground;
    // Solves from.y + v.y * t - gravity * t * t / 2 = ground for the later root. From 20 above the
    // ground with v.y 0 and gravity 10, d is 400 and landing is 2 s; four points then fall at 0.5,
    // 1, 1.5 and 2 s. A negative d means the flight peaks below the ground height.
    const float d = v.y * v.y + 2 * gravity * drop;
    if (gravity <= 0 || count <= 0 || d < 0) return;
    const float landing = (v.y + std::sqrt(d)) / gravity;
    if (!(landing > 0)) return;
    for (int i = 1; i <= count; ++i) {
        const float t = landing * float(i) / float(count);
        out.push_back({from.x + v.x * t, from.y + v.y * t - 0.5f * gravity * t * t, from.z + v.z * t});
    }
}

void AimArc::onStart() {
    // The setting is changed on the main menu only, so a mission reads it once.
    on_ = prefs().read(prefs::kAimArc) == 1;
    if (engine::SceneObject* c = world().findWithTag("Controller")) station_ = c->getComponent<Fire>();
    if (!on_) return;
    const int n = std::clamp(Dots, 1, 200);
    dots_.reserve(std::size_t(n));
    points_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        if (engine::SceneObject* dot =
                world().instantiate(Dot, transform().position(), engine::Quat::identity(), &transform()))
            dots_.push_back(dot->ref());
}

void AimArc::onLateFrame() {
    if (!on_) return;
    Fire* f = station_.get();
    bool show = f && f->FirePos && f->FirePower && !(f->ActionCam && f->ActionCam->activeInHierarchy());
    if (show) {
        engine::Transform& at = *f->FirePos;
        // The launch as the station makes it: one step of its force on a body of mass 1.
        const float speed = f->FirePower->value() * f->Power * clock().fixedStep();
        arc(at.position(), at.forward() * speed, -engine().physics().gravity().y, at.root().position().y,
            int(dots_.size()), points_);
        show = points_.size() == dots_.size();
    }
    // The top bar's place on screen (pixels, origin bottom-left) and the view that puts dots there.
    const engine::Vec2 screen = engine().screenSize();
    const engine::Camera* cam = engine::Camera::main(world());
    std::optional<engine::Rect> bar;
    if (show && cam)
        if (const engine::SceneObject* c = Cover.get())
            bar = engine::UiSystem::screenRectOf(world(), *c, screen);
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        engine::SceneObject* dot = dots_[i].get();
        if (!dot) continue;
        bool shown = show;
        if (show) {
            dot->transform().setPosition(points_[i]);
            if (bar) {
                const engine::Vec3 p = cam->worldToScreenPoint(points_[i], screen);
                shown = !(p.z > 0 && bar->contains({p.x, p.y}));
            }
        }
        if (dot->activeSelf() != shown) dot->setActive(shown);
    }
}

ENGINE_COMPONENT(AimArc) {
    t.about("the aiming help's dotted arc: where a rocket launched now would fly, down to the gun's ground");
    ENGINE_FIELD(Dot).about("one dot of the arc, copied Dots times");
    ENGINE_FIELD(Dots).about("how many dots the arc has");
    ENGINE_FIELD(Cover).about("the HUD's top bar: a dot under it is hidden");
}

} // namespace game
