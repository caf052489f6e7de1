#pragma once
// What the three action cameras share: the rocket tags, the one-time switch-off, and the
// switch-off itself.
#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"

namespace game {

inline engine::TagId rocketTag() {
    static const engine::TagId tag = engine::Tag::id("Rocket");
    return tag;
}
inline engine::TagId rocketInnerTag() {
    static const engine::TagId tag = engine::Tag::id("RocketInner");
    return tag;
}

// The first frame that finds the target gone schedules "Deactive" a second later; `chk`
// keeps it to one per run.
inline void scheduleSwitchOffOnceTargetIsGone(engine::Component& camera, const engine::ObjectRef& target,
                                              bool& chk) {
    if (target.exists() || chk) return;
    camera.callLater("Deactive", 1);
    chk = true;
}

inline void deactivateActionCamera(engine::Component& camera) {
    camera.object().setActive(false);
    camera.engine().clock().setScale(1);
}

} // namespace game
