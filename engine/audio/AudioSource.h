#pragma once
// A sound on a scene object: its clip played, looped and stopped, and other clips played
// once over it. Disabling the source (or destroying its object) stops everything it plays.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"

namespace engine {

class AudioSource : public Component {
public:
    SoundRef clip;
    float volume = 1; // 0 to 1
    bool loop = false;
    // Plays `clip` before the first frame tick, unless play or stop was called first
    // (a switch that silences the source at creation wins).
    bool playOnStart = false;
    // Heard from the object's position, panned and attenuated from the listener; otherwise
    // the same in both ears at any distance.
    bool spatial = false;
    // Played at the music volume rather than the sound-effects one.
    bool music = false;

    // Starts `clip` from its beginning (again, if it was playing).
    void play();
    // Stops `clip` and every one-shot of this source.
    void stop();
    // Plays a clip once over whatever the source plays, at volume × volumeScale.
    void playOneShot(const SoundRef& oneShot, float volumeScale = 1);
    // `clip` is playing (one-shots do not count). Held by the global pause, it still plays.
    bool isPlaying() const;
    void setVolume(float v);

    void onStart() override;
    // Room for the one-shots heard at once, made at load and kept across a pooled copy's lives.
    void reserveStorage(AudioSource* previous);
    void onLateFrame() override;
    void onDisable() override;

private:
    VoiceParams params(bool oneShot, float volumeScale) const;
    bool audible() const;

    VoiceId voice_ = 0;
    std::vector<VoiceId> oneShots_;
    bool told_ = false; // play or stop was called
};

} // namespace engine
