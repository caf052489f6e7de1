/*
 * Finds the collider pairs that began touching in a step and tells the scene objects on both
 * sides. findTouches compares the pair keys of this step with those kept in touching_ and queues
 * an event for each new pair, so a lasting contact is reported once and a pair that parts and
 * meets again is reported anew. deliverContacts drains that queue separately, passing each side of
 * an event to deliverSide.
 */
#include "engine/bullet/BulletWorld.h"

#include <algorithm>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace engine {

using namespace bullet;

void BulletWorld::deliverContacts(World& world) {
    // Handlers run while this list is being walked. Anything queued meanwhile lands in events_ and
    // waits for the next call.
    delivering_.swap(events_);
    events_.clear();
    for (std::size_t i = 0; i < delivering_.size(); ++i) {
        const Event& e = delivering_[i];
        deliverSide(world, e.a, e.bodyA, Contact{e.a, e.b, e.bodyB, e.pointOnB, e.normalOnB, e.trigger});
        // The second side gets the mirror image: the point on the other collider and the normal
        // flipped, so that for either side it points towards itself.
        deliverSide(world, e.b, e.bodyB, Contact{e.b, e.a, e.bodyA, e.pointOnA, -e.normalOnB, e.trigger});
    }
    delivering_.clear();
}

// Pairs touching now that did not touch after the previous step become contact events.
void BulletWorld::findTouches() {
    touches_.clear();
    const int manifolds = dispatcher_.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* man = dispatcher_.getManifoldByIndexInternal(m);
        const int points = man->getNumContacts();
        std::uint64_t lastKey = 0;
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& pt = man->getContactPoint(i);
            if (pt.getDistance() > kTouchDistance) continue;
            const ColliderProxy* a = resolve(man->getBody0(), pt.m_index0);
            const ColliderProxy* b = resolve(man->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            const BodyProxy* ba = ownerBodyOf(a);
            if (ba && ba == ownerBodyOf(b)) continue; // a body's own parts
            const std::uint64_t key = pairKey(a->id, b->id);
            // Points of one manifold mostly name the same pair: keep the deepest.
            if (key == lastKey && touches_.back().distance <= pt.getDistance()) continue;
            // A deeper point replaces the one just stored: distances -0.01 then -0.03 leave a
            // single entry with -0.03.
            if (key == lastKey) touches_.pop_back();
            touches_.push_back({key, pt.getDistance(), m, i});
            lastKey = key;
        }
    }
    // One touch a pair, the deepest point standing for it.
    std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    // unique keeps the first of each run of equal keys, which is why distance is the second sort
    // key above. A pair can still repeat here when its points come from several manifolds or
    // alternate with another pair's.
    touches_.erase(std::unique(touches_.begin(), touches_.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   touches_.end());
    // Both lists are sorted by key, so one forward walk finds the new pairs. With touching_ {3, 8}
    // and touches {3, 5, 8}, only 5 becomes an event.
    std::size_t before = 0;
    for (const Touch& t : touches_) {
        while (before < touching_.size() && touching_[before] < t.key) ++before;
        if (before < touching_.size() && touching_[before] == t.key) continue;
        const btPersistentManifold* man = dispatcher_.getManifoldByIndexInternal(t.manifold);
        const btManifoldPoint& pt = man->getContactPoint(t.point);
        // No null check is needed: the same point resolved to two colliders in the first pass, and
        // nothing has changed since.
        ColliderProxy* a = resolve(man->getBody0(), pt.m_index0);
        ColliderProxy* b = resolve(man->getBody1(), pt.m_index1);
        Vec3 onA = fromBt(pt.getPositionWorldOnA()), onB = fromBt(pt.getPositionWorldOnB());
        Vec3 normalOnB = fromBt(pt.m_normalWorldOnB);
        // The older collider first, so deliveries come in an order that does not depend
        // on Bullet's pairing.
        if (a->id > b->id) {
            std::swap(a, b);
            std::swap(onA, onB);
            normalOnB = -normalOnB;
        }
        BodyProxy* ba = ownerBodyOf(a);
        BodyProxy* bb = ownerBodyOf(b);
        events_.push_back(Event{a->collider, b->collider, ba ? ba->body : nullptr, bb ? bb->body : nullptr,
                                onA, onB, normalOnB, a->collider->isTrigger() || b->collider->isTrigger()});
    }
    // The keys go in already sorted and unique, as the walk in the next call requires.
    touching_.clear();
    for (const Touch& t : touches_) touching_.push_back(t.key);
}

void BulletWorld::deliverSide(World& world, const Ref<Collider>& collider, const Ref<RigidBody>& body,
                              const Contact& contact) {
    // Resolved at delivery: an object destroyed by an earlier handler hears nothing more.
    SceneObject* own = collider.objectRef().get();
    if (own) world.deliverContact(*own, contact);
    // A collider on the same object as its body is told once. One on another object hears first,
    // then the object carrying the body.
    if (body.objectRef() == collider.objectRef()) return;
    if (SceneObject* carrier = body.objectRef().get()) world.deliverContact(*carrier, contact);
}

} // namespace engine
