/*
 * Supplies a physics world that simulates nothing and delivers no contacts; it only remembers
 * gravity, which starts at 9.81 downwards along y.
 */
#include "engine/Physics.h"

namespace engine {
namespace {

class NullPhysics final : public PhysicsWorld {
public:
    void step(float) override {}
    void deliverContacts(World&) override {}
    Vec3 gravity() const override { return gravity_; }
    void setGravity(Vec3 g) override { gravity_ = g; }

private:
    Vec3 gravity_{0, -9.81f, 0};
};

} // namespace

std::unique_ptr<PhysicsWorld> makeNullPhysics() { return std::make_unique<NullPhysics>(); }

} // namespace engine
