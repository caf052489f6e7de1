#pragma once
// Sound as the game hears it: one-shot clips at a world point, the global listener volume
// and pause. The SDL backend plays them; the null one (headless, tests) only keeps state.
#include <memory>

#include "engine/DataTypes.h"
#include "engine/Math.h"

namespace engine {

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual void playOneShot(const SoundRef& clip, Vec3 worldPoint, float volumeScale = 1) = 0;
    // The global listener volume, 0 to 1.
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // The global pause: every playing sound holds until it is lifted.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
};

std::unique_ptr<AudioSystem> makeNullAudio();

} // namespace engine
