#pragma once
// The menus' button click: played once at the world origin, only while "sound" is exactly 1.
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/DataTypes.h"
#include "engine/Engine.h"
#include "flow/PrefKeys.h"

namespace game {

inline void playClick(engine::Component& c, const engine::SoundRef& click) {
    if (click && prefs::read(prefs::kSound) == 1) c.engine().audio().playOneShot(click, engine::Vec3::zero());
}

} // namespace game
