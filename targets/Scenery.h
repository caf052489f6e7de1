#pragma once
// Steps the scripted scenery components share. A missing object makes its step do nothing.
#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace game::scenery {

inline void ignite(const engine::ObjectRef& fire, const engine::ObjectRef& explosion) {
    if (engine::SceneObject* f = fire.get()) f->setActive(true);
    if (engine::SceneObject* x = explosion.get()) x->setActive(true);
}

// One step along the aircraft's own −x axis, so a turned aircraft flies its new way.
inline void flyStep(const engine::ObjectRef& plane, float distance) {
    if (engine::SceneObject* p = plane.get())
        p->transform().translate({-distance, 0, 0}, engine::Space::Self);
}

inline void playOnce(const engine::Ref<engine::AudioSource>& source, const engine::SoundRef& clip) {
    if (engine::AudioSource* s = source.get()) s->playOneShot(clip, 1);
}

// The other object of a contact, when it is tagged "heli".
inline engine::SceneObject* heliIn(const engine::Contact& contact) {
    static const engine::TagId heli = engine::Tag::id("heli");
    engine::SceneObject* o = contact.otherObject().get();
    return o && o->hasTag(heli) ? o : nullptr;
}

} // namespace game::scenery
