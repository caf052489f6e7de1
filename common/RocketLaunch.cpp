#include "common/RocketLaunch.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"

namespace game {

engine::SceneObject* launchRocket(engine::World& world, const engine::TemplateRef& rocket,
                                  const engine::Transform& at, float force,
                                  const std::function<void(engine::SceneObject&)>& aim) {
    engine::SceneObject* r = world.instantiate(rocket, at.position(), at.rotation());
    if (!r) return nullptr;
    if (aim) aim(*r);
    if (auto* body = r->getComponent<engine::RigidBody>())
        body->addForce(r->transform().forward() * force, engine::ForceMode::Force);
    world.destroy(*r, kRocketLifetime);
    return r;
}

namespace {
template <class F> void tellWatchers(engine::World& world, F&& tell) {
    // Launches and strikes are rare, so a search of the scene each time costs nothing that matters.
    // Hidden ones too: the HUD that carries the aiming help hides while the radar shows. Those
    // present when it fired hear it (indices: a watcher may add objects or components).
    const auto& objects = world.objects();
    for (std::size_t i = 0, n = objects.size(); i < n; ++i) {
        engine::SceneObject* o = objects[i];
        if (o->building() || o->destroyPending()) continue;
        const auto& components = o->components();
        for (std::size_t c = 0, m = components.size(); c < m; ++c)
            if (auto* w = dynamic_cast<ShotWatcher*>(components[c].get())) tell(*w);
    }
}
} // namespace

void announceVolley(engine::World& world, engine::SceneObject& rocket, float force,
                    const engine::Transform& at) {
    tellWatchers(world, [&](ShotWatcher& w) {
        w.volleyLaunched(rocket, force, at);
        w.shotFired();
    });
}

void announceShot(engine::World& world) {
    tellWatchers(world, [](ShotWatcher& w) { w.shotFired(); });
}

void announceRocket(engine::World& world, engine::SceneObject& rocket) {
    tellWatchers(world, [&](ShotWatcher& w) { w.rocketLaunched(rocket); });
}

void announceStrike(engine::World& world, const engine::SceneObject& rocket, const Strike& strike) {
    tellWatchers(world, [&](ShotWatcher& w) { w.rocketStruck(rocket, strike); });
}

} // namespace game
