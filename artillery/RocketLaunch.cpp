#include "artillery/RocketLaunch.h"

#include "engine/RigidBody.h"
#include "engine/World.h"

namespace game {

engine::SceneObject* launchRocket(engine::World& world, const engine::TemplateRef& rocket, const engine::Transform& at,
                                  float force, const std::function<void(engine::SceneObject&)>& aim) {
    engine::SceneObject* r = world.instantiate(rocket, at.position(), at.rotation());
    if (!r) return nullptr;
    if (aim) aim(*r);
    if (auto* body = r->getComponent<engine::RigidBody>())
        body->addForce(r->transform().forward() * force, engine::ForceMode::Force);
    world.destroy(*r, kRocketLifetime);
    return r;
}

} // namespace game
