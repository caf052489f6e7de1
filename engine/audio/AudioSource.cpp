#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace engine {

VoiceParams AudioSource::params(bool oneShot, float volumeScale) const {
    // Volume 0.5 with a scale of 0.5 gives 0.25.
    return VoiceParams{.volume = volume * volumeScale,
                       .music = music,
                       .loop = loop && !oneShot,
                       .oneShot = oneShot,
                       .positional = spatial,
                       .point = transform().position()};
}

// Playable as soon as its object is in the scene and active, even before its own onEnable:
// another component's creation step may start it (a switch reading the sound settings).
bool AudioSource::audible() const {
    return enabled() && object().activeInHierarchy() && !object().building();
}

void AudioSource::play() {
    // Set before the audible check, so even a play refused here cancels the automatic start.
    told_ = true;
    if (!audible()) return;
    AudioSystem& audio = engine().audio();
    // voice_ is about to be overwritten; a voice left running could no longer be stopped from
    // here.
    audio.stop(voice_);
    voice_ = audio.play(clip, params(false, 1));
}

void AudioSource::stop() {
    told_ = true;
    AudioSystem& audio = engine().audio();
    audio.stop(voice_);
    voice_ = 0;
    for (VoiceId v : oneShots_) audio.stop(v);
    oneShots_.clear();
}

void AudioSource::playOneShot(const SoundRef& oneShot, float volumeScale) {
    if (!audible()) return;
    AudioSystem& audio = engine().audio();
    // Finished ids are dropped on each call, which keeps the list from growing with every one-shot
    // played.
    std::erase_if(oneShots_, [&audio](VoiceId v) { return !audio.isPlaying(v); });
    VoiceId v = audio.play(oneShot, params(true, volumeScale));
    if (audio.isPlaying(v)) oneShots_.push_back(v);
}

void AudioSource::reserveStorage(AudioSource* previous) {
    if (previous) std::swap(oneShots_, previous->oneShots_);
    oneShots_.clear();
    oneShots_.reserve(8);
}

bool AudioSource::isPlaying() const {
    return voice_ != 0 && engine().audio().isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
    volume = v;
    // Only the clip's voice changes; one-shots already running keep the volume they started with.
    engine().audio().setVoiceVolume(voice_, volume);
}

void AudioSource::onStart() {
    if (playOnStart && !told_) play();
}

void AudioSource::onLateFrame() {
    if (!spatial || (voice_ == 0 && oneShots_.empty())) return;
    AudioSystem& audio = engine().audio();
    const Vec3 p = transform().position();
    audio.setVoicePoint(voice_, p);
    for (VoiceId v : oneShots_) audio.setVoicePoint(v, p);
}

void AudioSource::onDisable() {
    // Keeps told_: re-enabling does not replay a source that was already started or stopped.
    const bool told = told_;
    // stop sets told_, which would cost a source disabled before its onStart its automatic start.
    stop();
    told_ = told;
}

ENGINE_COMPONENT(AudioSource) {
    t.about("a sound on an object: its clip played, looped and stopped, and one-shots over it");
    ENGINE_FIELD(clip).about("the sound it plays");
    ENGINE_FIELD(volume).range(0, 1).about("loudness of everything it plays, 0 silent to 1 full");
    ENGINE_FIELD(loop).about("starts the clip over each time it ends");
    ENGINE_FIELD(playOnStart)
        .about("plays the clip before the first frame tick unless play or stop came first");
    ENGINE_FIELD(spatial).about(
        "heard from the object's position, panned and fading with distance; off: the same everywhere");
    ENGINE_FIELD(music).about("played at the music volume rather than the sound-effects one");
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
    t.op("setVolume", &AudioSource::setVolume);
}

} // namespace engine
