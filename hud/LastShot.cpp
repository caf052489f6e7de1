#include "hud/LastShot.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/Fire.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiText.h"

namespace game {

void LastShot::onCreate() {
    if (engine::SceneObject* box = LabelBox.get()) box->setActive(false);
    if (engine::UiText* t = Label.get()) t->text.reserve(48);
    volley_.reserve(8);
}

void LastShot::volleyLaunched(engine::SceneObject& rocket, float force, const engine::Transform& at) {
    volley_.clear();
    volley_.push_back(rocket.ref());
    volleyFrame_ = clock().frame();
    if (engine::SceneObject* m = marker_.get()) m->setActive(false);
    if (engine::UiText* t = Label.get()) labelFor("Last: ", powerOf(force), headingOf(at.forward()), t->text);
    if (engine::SceneObject* box = LabelBox.get()) box->setActive(true);
}

void LastShot::rocketLaunched(engine::SceneObject& rocket) {
    // Only the rest of the volley, which leaves in the same call as its first rocket.
    if (!volley_.empty() && clock().frame() == volleyFrame_) volley_.push_back(rocket.ref());
}

engine::Vec3 LastShot::groundUnder(engine::Vec3 strike) {
    // Just under the strike: inside whatever was struck, which a ray leaves unreported, so the
    // first surface below is the ground. A strike on the ground itself starts inside it and
    // keeps its point. On the ground the ring and the flag stand where the target stands, and
    // the target hides what it covers instead of a ring floating over its roof.
    engine::RaycastHit hit;
    if (engine().physics().raycast(strike - engine::Vec3{0, 0.3f, 0}, {0, -1, 0}, hit, 40)) return hit.point;
    return strike;
}

void LastShot::rocketStruck(const engine::SceneObject& rocket, const Strike& strike) {
    const bool ours = std::any_of(volley_.begin(), volley_.end(),
                                  [&](const engine::ObjectRef& r) { return r.get() == &rocket; });
    if (!ours) return;
    const engine::Vec3 point = groundUnder(strike.point);
    if (engine::SceneObject* m = marker_.get()) {
        m->transform().setPosition(point);
        m->setActive(true);
    } else if (engine::SceneObject* made = world().instantiate(Marker, point, engine::Quat::identity())) {
        marker_ = made->ref();
    }
}

float LastShot::powerOf(float force) {
    // In the power slider's units, as the player set it: the force per unit is the station's.
    if (!station_.exists())
        if (engine::SceneObject* c = world().findWithTag("Controller")) station_ = c->getComponent<Fire>();
    const Fire* f = station_.get();
    return f && f->Power > 0 ? force / f->Power : force;
}

float LastShot::headingOf(engine::Vec3 f) {
    if (std::fabs(f.x) < 1e-6f && std::fabs(f.z) < 1e-6f) return 0;
    return engine::dmath::atan2(f.x, f.z) * engine::kRadToDeg;
}

std::string LastShot::labelFor(float power, float heading) {
    std::string out;
    labelFor("Last: ", power, heading, out);
    return out;
}

// Written into the label's own text: a launch in play takes nothing from the heap.
void LastShot::labelFor(const char* lead, float power, float heading, std::string& out) {
    const long h = std::lround(heading);
    // Shown as the player turns: -180 and 180 are the same heading.
    char text[64];
    std::snprintf(text, sizeof text, "%s%.1f / %ld\u00b0", lead, double(power), h == -180 ? 180 : h);
    out.assign(text);
}

ENGINE_COMPONENT(LastShot) {
    t.about("aiming help: where the last hand-aimed rocket struck, and the power and heading it left with");
    ENGINE_FIELD(Marker).about("the marker placed where it struck");
    ENGINE_FIELD(Label).about("shows the last shot's power and heading");
    ENGINE_FIELD(LabelBox).about("the box around the label, shown from the first launch on");
}

} // namespace game
