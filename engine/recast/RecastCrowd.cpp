// The agents: the crowd that steers them, kept in step with their components each frame.
#include "engine/recast/RecastWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavAgent.h"

namespace engine::recast {
namespace {

// Floors keep bad settings from reaching the crowd: a radius of 0 becomes 0.01. Both ranges grow
// with the radius, so 0.5 gives a query range of 6 and an optimization range of 15.
dtCrowdAgentParams paramsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.05f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// Compares only what can differ between two results of paramsOf: the ranges follow from the radius
// and the rest is constant. The flags are included because approach() may clear one.
bool sameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags;
}

} // namespace

// navSlot is the agent's index in agents_, which find() and removeAgent() check against the stored
// pointer. The agent enters the crowd later, in sync().
void RecastWorld::addAgent(NavAgent& a) {
    a.navSlot = int(agents_.size());
    agents_.push_back(Agent{&a});
}

void RecastWorld::removeAgent(NavAgent& a) {
    const int i = a.navSlot;
    if (i < 0 || std::size_t(i) >= agents_.size() || agents_[std::size_t(i)].agent != &a) return;
    if (crowd_ && agents_[std::size_t(i)].crowd >= 0) crowd_->removeAgent(agents_[std::size_t(i)].crowd);
    // The last entry fills the gap: removing slot 1 of 4 moves slot 3 there and renumbers it. If
    // the removed agent is itself the last, this writes its own slot back, so navSlot may be set
    // to -1 only afterwards.
    agents_[std::size_t(i)] = agents_.back();
    agents_[std::size_t(i)].agent->navSlot = i;
    agents_.pop_back();
    a.navSlot = -1;
}

float RecastWorld::remainingDistance(const NavAgent& a) const {
    const Agent* r = find(a);
    if (!r || !r->hasTarget || r->crowd < 0) return 0;
    const dtCrowdAgent* ag = crowd_->getAgent(r->crowd);
    // Measured along the path, not straight. A negative length means no path and is returned as 0,
    // so 0 alone does not prove arrival.
    const float d = straightPath(ag->corridor.getFirstPoly(), ag->npos, r->targetRef, r->targetPos, nullptr);
    return d < 0 ? 0 : d;
}

bool RecastWorld::hasPath(const NavAgent& a) const {
    const Agent* r = find(a);
    return r && r->crowd >= 0 && r->hasTarget;
}

void RecastWorld::step(float dt) {
    if (!query_) {
        for (Agent& r : agents_) r.agent->setVelocity({});
        return;
    }
    // The crowd has a fixed size and widest agent: outgrown, it is made again larger.
    const int want = int(agents_.size());
    float widest = settings_.agentRadius;
    for (const Agent& r : agents_) widest = std::max(widest, paramsOf(*r.agent).radius);
    if (!crowd_ || want > capacity_ || widest > crowdRadius_)
        makeCrowd(std::max(32, want * 2), std::max(widest, crowdRadius_));
    if (!crowd_) return;

    for (Agent& r : agents_) sync(r);
    if (dt > 0) crowd_->update(dt, nullptr);
    for (Agent& r : agents_) {
        if (r.crowd < 0) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(r.crowd);
        r.agent->applyMotion(onGround(vec(ag->npos)), vec(ag->vel), dt);
        r.written = r.agent->transform().position();
        checkArrival(r, *ag);
    }
}

const RecastWorld::Agent* RecastWorld::find(const NavAgent& a) const {
    const int i = a.navSlot;
    return i >= 0 && std::size_t(i) < agents_.size() && agents_[std::size_t(i)].agent == &a
               ? &agents_[std::size_t(i)]
               : nullptr;
}

void RecastWorld::makeCrowd(int capacity, float radius) {
    crowd_.reset(dtAllocCrowd());
    if (!crowd_ || !crowd_->init(capacity, radius, mesh_.get())) {
        crowd_.reset();
        log::error("navigation: the crowd could not be made");
        return;
    }
    // Low-cost avoidance: a few dozen vehicles, not a stadium crowd.
    dtObstacleAvoidanceParams av = *crowd_->getObstacleAvoidanceParams(0);
    av.velBias = 0.5f;
    av.adaptiveDivs = 5;
    av.adaptiveRings = 2;
    av.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &av);
    capacity_ = capacity;
    crowdRadius_ = radius;
    // The old indices meant places in the previous crowd; -1 makes sync() add each agent again and
    // request its target anew.
    for (Agent& r : agents_) r.crowd = -1;
}

void RecastWorld::sync(Agent& r) {
    if (!crowd_) return;
    NavAgent& a = *r.agent;
    const Vec3 at = a.transform().position();
    // Moved from outside by more than kMoved: the agent leaves the crowd and joins again below at
    // its new place.
    if (r.crowd >= 0 && (at - r.written).sqrLength() > kMoved * kMoved) {
        crowd_->removeAgent(r.crowd);
        r.crowd = -1;
    }
    dtCrowdAgentParams params = paramsOf(a);
    // Must come before the comparison below, which is what carries the lowered speed to the crowd.
    if (r.crowd >= 0 && r.moving) approach(r, *crowd_->getAgent(r.crowd), params);
    if (r.crowd < 0) {
        dtPolyRef ref;
        float pt[3];
        // With no polygon near, the agent stays out of the crowd and is tried again at the next
        // step.
        if (!nearestPoly(at, ref, pt)) return;
        r.crowd = crowd_->addAgent(pt, &params);
        if (r.crowd < 0) return;
        r.params = params;
        r.fresh = true;
        r.moving = false;
    } else if (!sameParams(params, r.params)) {
        crowd_->updateAgentParameters(r.crowd, &params);
        r.params = params;
    }
    // An agent that has just joined needs its target resolved again even if the destination is the
    // same, because its starting polygon may differ.
    const bool newDestination = a.hasDestination() && (r.fresh || a.destinationVersion() != r.version);
    if (newDestination) {
        r.version = a.destinationVersion();
        const dtPolyRef start = crowd_->getAgent(r.crowd)->corridor.getFirstPoly();
        r.hasTarget = start && resolve(start, a.destination(), r.targetRef, r.targetPos);
        r.arrived = false;
    }
    const bool go = r.hasTarget && !a.isStopped() && !r.arrived;
    // Requests are sent on a change of state or destination, not each step.
    if (go && (!r.moving || newDestination)) {
        crowd_->requestMoveTarget(r.crowd, r.targetRef, r.targetPos);
        r.moving = true;
    } else if (!go && (r.moving || r.fresh)) {
        // A zero velocity replaces the move request, while hasTarget and targetRef stay, so an
        // agent that was only stopped can go on to the same target.
        const float still[3] = {0, 0, 0};
        crowd_->requestMoveVelocity(r.crowd, still);
        r.moving = false;
    }
    r.fresh = false;
}

Vec3 RecastWorld::onGround(Vec3 p) const {
    float h;
    if (surface_.height(p, settings_.agentHeight * 0.5f, h)) p.y = h;
    return p;
}

bool RecastWorld::wayLeft(const dtCrowdAgent& ag, float& left) {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    left = distance(vec(ag.npos), vec(ag.cornerVerts));
    for (int i = 1; i < ag.ncorners; ++i)
        left += distance(vec(ag.cornerVerts + i * 3), vec(ag.cornerVerts + (i - 1) * 3));
    return true;
}

void RecastWorld::approach(const Agent& r, const dtCrowdAgent& ag, dtCrowdAgentParams& p) {
    float left;
    if (!wayLeft(ag, left)) return;
    const float room = std::max(left - stopAt(*r.agent), 0.0f);
    // The highest speed that can still brake to rest within room, from v² = 2ad: acceleration 8
    // and 1 unit of room allow 4. At the stopping distance it reaches 0.
    p.maxSpeed = std::min(p.maxSpeed, std::sqrt(2 * p.maxAcceleration * room));
    if (left < p.radius * 4) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
}

void RecastWorld::checkArrival(Agent& r, const dtCrowdAgent& ag) {
    if (!r.hasTarget || r.agent->isStopped()) return;
    if (r.arrived) {
        // Leaving takes kRearm more than arriving, so a small nudge does not set the agent off
        // again. Once cleared, the next sync() requests the target anew.
        if (distance(vec(ag.npos), vec(r.targetPos)) > stopAt(*r.agent) + kRearm) r.arrived = false;
        return;
    }
    float left;
    // The small slack matters because approach() slows the agent towards zero at this very
    // distance, which it might otherwise not quite reach.
    if (wayLeft(ag, left) && left <= stopAt(*r.agent) + 1e-3f) r.arrived = true;
}

} // namespace engine::recast
