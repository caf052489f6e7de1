/*
 * Supplies an audio system that makes no sound: one-shots are dropped, while volume, limited to 0
 * to 1, and the pause flag are stored for callers to read back.
 */
#include "engine/Audio.h"

#include <algorithm>

namespace engine {
namespace {

class NullAudio final : public AudioSystem {
public:
    void playOneShot(const SoundRef&, Vec3, float) override {}
    void setVolume(float v) override { volume_ = std::clamp(v, 0.0f, 1.0f); }
    float volume() const override { return volume_; }
    void setPaused(bool p) override { paused_ = p; }
    bool paused() const override { return paused_; }

private:
    float volume_ = 1;
    bool paused_ = false;
};

} // namespace

std::unique_ptr<AudioSystem> makeNullAudio() { return std::make_unique<NullAudio>(); }

} // namespace engine
