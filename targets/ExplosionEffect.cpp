#include "targets/ExplosionEffect.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleEmitter.h"

namespace game {

void ExplosionEffect::onCreate() {
    if (Clips.empty() || prefs().read(prefs::kSound) != 1) return;
    const engine::SoundRef& clip = Clips[std::size_t(random().range(0, int(Clips.size())))];
    voice_ = engine().audio().play(clip, {.volume = Volume,
                                          .oneShot = true,
                                          .positional = true,
                                          .point = transform().position(),
                                          .minDistance = FullWithin});
}

namespace {
// Walked in place: a blast's check takes nothing from the heap.
bool stillShowing(const engine::Transform& t) {
    if (!t.object().activeInHierarchy()) return false;
    if (const auto* e = t.object().getComponent<engine::ParticleEmitter>(); e && !e->done()) return true;
    for (const engine::Transform* c : t.children())
        if (stillShowing(*c)) return true;
    return false;
}
} // namespace

void ExplosionEffect::onFrame() {
    if (engine().audio().isPlaying(voice_) || stillShowing(transform())) return;
    if (!object().destroyPending()) world().destroy(object());
}

// A scene that goes takes its blasts with it.
void ExplosionEffect::onDisable() {
    engine().audio().stop(voice_);
    voice_ = 0;
}

ENGINE_COMPONENT(ExplosionEffect) {
    t.about("an explosion's sound and end: plays one of its clips and removes the effect when it is over");
    ENGINE_FIELD(Clips).about("one is chosen at random for each explosion");
    ENGINE_FIELD(Volume).range(0, 1).about("loudness of the blast, 0 silent to 1 full");
    ENGINE_FIELD(FullWithin)
        .atLeast(0)
        .unit("m")
        .about("heard at full loudness within this distance, fainter beyond; 0: the usual 10 m");
}

} // namespace game
