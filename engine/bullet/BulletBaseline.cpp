#include "engine/bullet/BulletBaseline.h"

#include "engine/bullet/BulletWorld.h"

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
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    int bodies = 0;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    btRigidBody& addBody(std::unique_ptr<btCollisionShape> shape, const btTransform& pose, float mass,
                         float inner);
};

BulletBaseline::BulletBaseline() : impl_(std::make_unique<Impl>()) {}
BulletBaseline::~BulletBaseline() = default;

// A dynamic body with the engine's sleeping thresholds, swept against tunnelling like the
// engine's by the radius of a sphere inside its shape.
btRigidBody& BulletBaseline::Impl::addBody(std::unique_ptr<btCollisionShape> shape, const btTransform& pose,
                                           float mass, float inner) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setSleepingThresholds(0.1f, 0.1f);
    body->setCcdMotionThreshold(inner);
    body->setCcdSweptSphereRadius(inner);
    world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    btRigidBody& added = *body;
    objects.push_back(std::move(body));
    shapes.push_back(std::move(shape));
    ++bodies;
    return added;
}

void BulletBaseline::addBox(Vec3 position, Vec3 size, float mass) {
    Impl& m = *impl_;
    const btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    auto shape = std::make_unique<btBoxShape>(half);
    const btTransform pose(btQuaternion::getIdentity(), btVector3(position.x, position.y, position.z));
    if (mass > 0) {
        m.addBody(std::move(shape), pose, mass, std::min({half.x(), half.y(), half.z()}));
        return;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    object->setWorldTransform(pose);
    m.world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^
                                   (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter));
    object->forceActivationState(ISLAND_SLEEPING);
    m.objects.push_back(std::move(object));
    m.shapes.push_back(std::move(shape));
}

void BulletBaseline::addBall(Vec3 position, Quat rotation, float radius, float mass, float drag,
                             float angularDrag, float dt) {
    const btTransform pose(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                           btVector3(position.x, position.y, position.z));
    btRigidBody& body = impl_->addBody(std::make_unique<btSphereShape>(radius), pose, mass, radius);
    body.setDamping(bullet::dampingFor(drag, dt), bullet::dampingFor(angularDrag, dt));
}

void BulletBaseline::removeBodies() {
    Impl& m = *impl_;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
        if (!btRigidBody::upcast(m.objects[i].get())) {
            std::swap(m.objects[kept], m.objects[i]);
            std::swap(m.shapes[kept], m.shapes[i]);
            ++kept;
            continue;
        }
        m.world.removeCollisionObject(m.objects[i].get());
        m.objects[i].reset();
        m.shapes[i].reset();
    }
    m.objects.resize(kept);
    m.shapes.resize(kept);
    m.bodies = 0;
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
