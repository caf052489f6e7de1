#pragma once
// The menus' button click: played once at the world origin, only while "sound" is exactly 1.
#include "common/PrefKeys.h"
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"

namespace game {

inline void playClick(engine::Component& c, const engine::SoundRef& click) {
    if (click && c.prefs().read(prefs::kSound) == 1)
        c.engine().audio().playOneShot(click, engine::Vec3::zero());
}

} // namespace game
