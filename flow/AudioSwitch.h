#pragma once
// The audio source of an object started or stopped by an on/off preference: exactly 1
// starts it, any other value stops it.
#include "common/PrefKeys.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"

namespace game {

inline void obeySwitch(engine::Component& c, const prefs::Key& key) {
    engine::AudioSource* source = c.object().getComponent<engine::AudioSource>();
    if (!source) return;
    if (c.prefs().read(key) == 1)
        source->play();
    else
        source->stop();
}

} // namespace game
