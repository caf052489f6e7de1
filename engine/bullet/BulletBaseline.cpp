#include "engine/bullet/BulletBaseline.h"

#include <algorithm>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

namespace engine {

struct BulletBaseline::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    int bodies = 0;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

BulletBaseline::BulletBaseline() : impl_(std::make_unique<Impl>()) {}
BulletBaseline::~BulletBaseline() = default;

void BulletBaseline::addBox(Vec3 position, Vec3 size, float mass) {
    Impl& m = *impl_;
    const btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    auto shape = std::make_unique<btBoxShape>(half);
    const btTransform pose(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z));
    if (mass > 0) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(pose);
        body->setInterpolationWorldTransform(pose);
        body->setSleepingThresholds(0.1f, 0.1f);
        const float inner = std::min({half.x(), half.y(), half.z()});
        body->setCcdMotionThreshold(inner);
        body->setCcdSweptSphereRadius(inner);
        m.world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        m.objects.push_back(std::move(body));
        ++m.bodies;
    } else {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        object->setWorldTransform(pose);
        m.world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter |
                                                                   btBroadphaseProxy::KinematicFilter));
        object->forceActivationState(ISLAND_SLEEPING);
        m.objects.push_back(std::move(object));
    }
    m.shapes.push_back(std::move(shape));
}

void BulletBaseline::step(float dt) {
    impl_->world.stepSimulation(dt, 0);
}

bool BulletBaseline::raycast(Vec3 from, Vec3 to, Vec3& point) {
    const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    cb.m_collisionFilterMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
    cb.m_flags =
        btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl_->world.rayTest(a, b, cb);
    if (!cb.hasHit()) return false;
    point = {cb.m_hitPointWorld.x(), cb.m_hitPointWorld.y(), cb.m_hitPointWorld.z()};
    return true;
}

int BulletBaseline::bodyCount() const {
    return impl_->bodies;
}

} // namespace engine
