#include "packs/weapons/PackRocketTube.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "packs/weapons/PackRocket.h"

namespace packs {

namespace {
// The pack reads the switch itself; an absent value counts as on.
bool soundOn(const engine::Preferences& store) {
    return store.getInt("sound", 1) == 1;
}
} // namespace

PackRocket* PackRocketTube::loadedRocket() const {
    engine::SceneObject* r = loaded_.get();
    return r ? r->getComponent<PackRocket>() : nullptr;
}

void PackRocketTube::onStart() {
    if (LoadSound && soundOn(prefs())) {
        engine::SceneObject& o = world().createObject("LoadingSound", &transform());
        auto& source = o.addComponent<engine::AudioSource>();
        source.clip = LoadSound;
        source.spatial = true;
        loadingSound_ = &o;
    }
    // Comes after the sound object is made, so that the first load can be heard too.
    if (LoadOnStart) Reload();
}

void PackRocketTube::Reload() {
    if (isLoaded() || object().destroyPending()) return;
    engine::SceneObject* r =
        world().instantiate(Rocket, transform().position(), transform().rotation(), &transform());
    if (!r) return;
    loaded_ = r;
    if (engine::SceneObject* s = loadingSound_.get())
        if (auto* source = s->getComponent<engine::AudioSource>()) source->play();
}

PackRocket* PackRocketTube::launch(float speed, engine::TransformRef homingTarget, engine::ObjectRef owner,
                                   const std::string& tag) {
    PackRocket* rocket = loadedRocket();
    // Cleared before the null check: an instance without a PackRocket would otherwise keep
    // isLoaded() true and block every later Reload.
    loaded_.reset();
    if (!rocket) return nullptr;
    // An empty tag leaves the tag the rocket came with.
    if (!tag.empty()) rocket->object().setTag(tag);
    rocket->launch(transform().forward() * speed, homingTarget, owner);
    if (LaunchSound && soundOn(prefs())) engine().audio().playOneShot(LaunchSound, transform().position());
    return rocket;
}

void PackRocketTube::detonateLoadedRocket() {
    PackRocket* rocket = loadedRocket();
    loaded_.reset();
    if (rocket) rocket->Detonate();
}

ENGINE_COMPONENT(PackRocketTube) {
    t.about("a rocket tube of the weapons pack: holds one loaded rocket and launches it along its axis");
    ENGINE_FIELD(Rocket).about("the template of the rocket it loads");
    ENGINE_FIELD(LaunchSound).about("heard as a rocket leaves, while the sound setting is on");
    ENGINE_FIELD(LoadSound).about("heard as the tube loads, while the sound setting is on");
    ENGINE_FIELD(LoadOnStart).about("loads a rocket at the start");
    t.op("Reload", &PackRocketTube::Reload);
    t.op("detonateLoadedRocket", &PackRocketTube::detonateLoadedRocket);
}

} // namespace packs
