#pragma once
// Bullet driven directly, with the settings the engine's backend uses, and none of the engine:
// the baseline the physics benchmarks compare the engine against in the same run.
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class BulletBaseline {
public:
    BulletBaseline();
    ~BulletBaseline();
    BulletBaseline(const BulletBaseline&) = delete;
    BulletBaseline& operator=(const BulletBaseline&) = delete;

    // A box of full size `size`; mass 0 makes it static.
    void addBox(Vec3 position, Vec3 size, float mass);
    // A dynamic ball as the engine makes one for a sphere collider on a body: swept against
    // tunnelling, damped per step like the engine's drag.
    void addBall(Vec3 position, Quat rotation, float radius, float mass, float drag, float angularDrag,
                 float dt);
    // Takes every dynamic body out of the world and frees it, in the order they were added.
    void removeBodies();
    void step(float dt);
    // The nearest non-trigger surface on the segment; false when there is none.
    bool raycast(Vec3 from, Vec3 to, Vec3& point);
    int bodyCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
