#include "hud/LeadAid.h"
#include "engine/core/DeterministicMath.h"

#include <cmath>

#include "common/Fire.h"
#include "common/Patrolling.h"
#include "common/PrefKeys.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAgent.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSlider.h"

namespace game {

float LeadAid::flightTime(float speed, float elevation, float drop, float gravity) {
    const float vy = speed * engine::dmath::sin(elevation);
    const float d = vy * vy + 2 * gravity * drop;
    if (gravity <= 0 || d < 0) return 0;
    return std::max((vy + std::sqrt(d)) / gravity, 0.0f);
}

engine::Vec3 LeadAid::ahead(engine::Vec3 at, engine::Vec3 v, float seconds, float remaining) {
    v.y = 0;
    const float speed = v.length();
    if (speed < 1e-3f) return at;
    const float travel = std::min(speed * seconds, std::max(remaining, 0.0f));
    return at + v * (travel / speed);
}

void LeadAid::onStart() {
    // The setting is changed on the main menu only, so a mission reads it once.
    const int chosen = prefs().read(prefs::kLeadAid);
    on_ = chosen == 1 || (chosen != 0 && OnByDefault);
    if (engine::SceneObject* c = world().findWithTag("Controller")) station_ = c->getComponent<Fire>();
    patrolType_ = engine().components().find("patrolBehaviour");
    patrols_.reserve(8);
    if (engine::SceneObject* h = Hint.get()) h->setActive(false);
}

void LeadAid::onLateFrame() {
    if (!on_) return;
    Fire* f = station_.get();
    bool show =
        f && f->FirePos && f->FirePower && f->Leveler && !(f->ActionCam && f->ActionCam->activeInHierarchy());
    engine::Vec3 lead;
    if (show) {
        // The patrol nearest the Target View's point, if it is near enough to be the one aimed at.
        const engine::Vec3 aim = f->RayHitPoint;
        patrols_.clear();
        if (patrolType_) world().findComponents(*patrolType_, patrols_);
        const Patrolling* chosen = nullptr;
        float best = Reach;
        for (engine::Component* c : patrols_) {
            const auto* p = dynamic_cast<const Patrolling*>(c);
            const engine::SceneObject& o = c->object();
            if (!p || !o.activeInHierarchy() || !o.hasTag("Enemy")) continue;
            const engine::Vec3 at = o.transform().position();
            const float d = engine::dmath::hypot(at.x - aim.x, at.z - aim.z);
            if (d < best) {
                best = d;
                chosen = p;
            }
        }
        const engine::NavAgent* agent = chosen ? chosen->agent() : nullptr;
        show = agent && agent->velocity().length() > 0.3f;
        if (show) {
            const engine::Transform& launch = *f->FirePos;
            const engine::Vec3 at = chosen->object().transform().position();
            const float speed = f->FirePower->value() * f->Power * clock().fixedStep();
            const float elevation =
                engine::angleBetween(launch.forward(), f->Leveler->forward()) * 0.017453292f;
            const float seconds =
                flightTime(speed, elevation, launch.position().y - at.y, -engine().physics().gravity().y);
            lead =
                ahead(at, agent->velocity(), seconds, agent->remainingDistance() - chosen->arrivalRadius());
        }
    }
    engine::SceneObject* m = marker_.get();
    if (show && !m) {
        if (engine::SceneObject* made = world().instantiate(Marker, lead, engine::Quat::identity())) {
            marker_ = made->ref();
            m = made;
        }
    }
    if (engine::SceneObject* h = Hint.get(); h && h->activeSelf() != (show && m)) h->setActive(show && m);
    if (!m) return;
    if (show) m->transform().setPosition(lead);
    if (m->activeSelf() != show) m->setActive(show);
}

ENGINE_COMPONENT(LeadAid) {
    t.about("aiming help against patrols: marks where a patrol will be when a rocket fired now comes down");
    ENGINE_FIELD(Marker).about("the marker placed on the ground");
    ENGINE_FIELD(Hint).about("says what the marker is; shown with it");
    ENGINE_FIELD(OnByDefault).about("shown when the player has not chosen in the settings");
    ENGINE_FIELD(Reach).atLeast(0).unit("m").about(
        "how near the Target View's point a patrol must be to be led");
}

} // namespace game
