#include "engine/navigation/NavAgent.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/navigation/Navigation.h"

namespace engine {

void NavAgent::setDestination(Vec3 target) {
    // Patrols give the same point every frame tick: that must not start a new path each time.
    if (hasDestination_ && (target - destination_).sqrLength() < 1e-8f) return;
    destination_ = target;
    hasDestination_ = true;
    // Reached only for a point at least 0.0001 units from the stored one (1e-8 is that squared),
    // so tiny moves count once they add up.
    ++destinationVersion_;
}

void NavAgent::stop() {
    stopped_ = true;
}
void NavAgent::resume() {
    stopped_ = false;
}

float NavAgent::remainingDistance() const {
    const NavigationWorld& n = engine().navigation();
    return nav_ == &n && navSerial_ == n.serial() ? n.remainingDistance(*this) : 0;
}

bool NavAgent::hasPath() const {
    const NavigationWorld& n = engine().navigation();
    return nav_ == &n && navSerial_ == n.serial() && n.hasPath(*this);
}

// Joins the engine's navigation world, again if that world has been replaced since.
NavigationWorld* NavAgent::joined() {
    NavigationWorld& n = engine().navigation();
    if (nav_ == &n && navSerial_ == n.serial()) return nav_;
    // Cleared before the enabled test, so a disabled agent keeps no pointer to a replaced world.
    nav_ = nullptr;
    if (!activeAndEnabled()) return nullptr;
    // The old index belonged to the earlier world and means nothing in this one.
    navSlot = -1;
    n.addAgent(*this);
    nav_ = &n;
    navSerial_ = n.serial();
    return nav_;
}

void NavAgent::onEnable() {
    joined();
}

void NavAgent::onDisable() {
    NavigationWorld& n = engine().navigation();
    if (nav_ == &n && navSerial_ == n.serial()) n.removeAgent(*this);
    nav_ = nullptr;
    velocity_ = {};
}

void NavAgent::onFrame() {
    if (NavigationWorld* n = joined()) n->tick(world(), clock());
}

void NavAgent::applyMotion(Vec3 position, Vec3 velocity, float dt) {
    Transform& t = transform();
    t.setPosition(position);
    velocity_ = velocity;
    if (dt <= 0 || velocity.x * velocity.x + velocity.z * velocity.z < 1e-4f) return;
    const Vec3 f = t.forward();
    const float have = engine::dmath::atan2(f.x, f.z) * kRadToDeg,
                want = engine::dmath::atan2(velocity.x, velocity.z) * kRadToDeg;
    const float most = std::max(angularSpeed, 0.0f) * dt;
    const float turn = std::clamp(std::remainder(want - have, 360.0f), -most, most);
    if (std::fabs(turn) > 1e-4f) t.rotate(Vec3::up(), turn, Space::World);
}

ENGINE_COMPONENT(NavAgent) {
    t.about("walks its object over the navigation mesh to a destination, turning to face its way");
    ENGINE_FIELD(speed).atLeast(0).about("top walking speed, in world units per second");
    ENGINE_FIELD(angularSpeed)
        .atLeast(0)
        .unit("degrees per second")
        .about("how fast it turns to face where it goes");
    ENGINE_FIELD(acceleration)
        .atLeast(0)
        .about("how quickly it reaches its speed and brakes, in world units per second squared");
    ENGINE_FIELD(radius).atLeast(0).about("how far it keeps from walls and obstacles");
    ENGINE_FIELD(height).atLeast(0).about("how tall it is, for the headroom it needs");
    ENGINE_FIELD(stoppingDistance).atLeast(0).about("halts this far along its path short of the destination");
    t.op("stop", &NavAgent::stop);
    t.op("resume", &NavAgent::resume);
}

} // namespace engine
