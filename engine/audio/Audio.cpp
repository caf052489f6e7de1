#include "engine/audio/Audio.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

VoiceId nextVoiceId() {
    // Process-wide, so a voice of a replaced audio system (of any engine) never names one of
    // another. An id names a voice and changes nothing a world does, so engines may share it.
    static std::atomic<VoiceId> last{0};
    VoiceId id = ++last;
    // The counter wraps to 0 after the largest 32-bit value, and 0 means no voice, so it is
    // skipped.
    if (id == 0) id = ++last;
    return id;
}

float unitVolume(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Room kept in each stored clip name: every clip the game plays has a shorter one.
constexpr std::size_t kClipNameRoom = 64;

class NullAudio final : public AudioSystem {
protected:
    bool start(Voice&) override { return true; }
    void halt(Voice&) override {}
    // Nothing advances a headless run's sound: one-shots are done at once, the rest run until stopped.
    bool running(const Voice& v) const override { return !v.params.oneShot; }
    void update(const Voice&) override {}
    void updateOutput() override {}
};

} // namespace

SpatialMix spatialMix(Vec3 listenerPosition, Quat listenerRotation, Vec3 point, Rolloff rolloff) {
    SpatialMix m;
    Vec3 local = listenerRotation.inverse() * (point - listenerPosition);
    float d = local.length();
    float minD = std::max(rolloff.minDistance, 1e-3f);
    if (!std::isfinite(d) || d > rolloff.maxDistance)
        m.gain = 0;
    else if (d > minD)
        m.gain = minD / d;
    // Only the horizontal direction pans: a sound straight above or below is centred.
    if (std::fabs(local.x) > 1e-6f || std::fabs(local.z) > 1e-6f) {
        float a = engine::dmath::atan2(local.x, local.z) * kRadToDeg;
        if (a < 0) a += 360;
        m.angle = a >= 360 ? 0 : a;
    }
    return m;
}

VoiceId AudioSystem::playOneShot(const SoundRef& clip, Vec3 worldPoint, float volumeScale) {
    return play(clip,
                VoiceParams{.volume = volumeScale, .oneShot = true, .positional = true, .point = worldPoint});
}

RecentSounds::RecentSounds() : items_(kCapacity) {
    for (SoundPlay& s : items_) s.clip.name.reserve(kClipNameRoom);
}

SoundPlay& RecentSounds::push() {
    if (size_ < kCapacity) return items_[(first_ + size_++) % kCapacity];
    SoundPlay& oldest = items_[first_];
    first_ = (first_ + 1) % kCapacity;
    return oldest;
}

AudioSystem::AudioSystem() : voices_(32) {
    for (Voice& v : voices_) v.clip.name.reserve(kClipNameRoom);
}

VoiceId AudioSystem::play(const SoundRef& clip, const VoiceParams& params) {
    if (!clip) return 0;
    prune();
    Voice& v = liveVoices_ < voices_.size() ? voices_[liveVoices_] : voices_.emplace_back();
    v.id = nextVoiceId();
    v.clip = clip;
    v.params = params;
    v.mix = {};
    v.channel = -1;
    v.params.volume = unitVolume(params.volume);
    if (v.params.oneShot) v.params.loop = false;
    if (v.params.positional) v.mix = spatialMix(listenerPos_, listenerRot_, v.params.point, rolloffOf(v));
    const bool audible = start(v);
    SoundPlay& heard = recent_.push();
    heard.voice = v.id;
    heard.clip = clip;
    heard.params = v.params;
    heard.mix = v.mix;
    heard.audible = audible;
    if (audible && running(v)) ++liveVoices_;
    return heard.voice;
}

// Keeps the order of those that go on; the ended ones move past them with their storage.
template <class Ended> void AudioSystem::dropVoices(Ended&& ended) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < liveVoices_; ++i)
        if (!ended(voices_[i])) {
            if (i != kept) std::swap(voices_[i], voices_[kept]);
            ++kept;
        }
    liveVoices_ = kept;
}

AudioSystem::Voice* AudioSystem::find(VoiceId id) {
    if (id == 0) return nullptr;
    for (Voice& v : playing())
        if (v.id == id) return &v;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::find(VoiceId id) const {
    return const_cast<AudioSystem*>(this)->find(id);
}

void AudioSystem::prune() {
    dropVoices([this](const Voice& v) { return !running(v); });
}

void AudioSystem::stop(VoiceId id) {
    if (Voice* v = find(id)) {
        halt(*v);
        dropVoices([id](const Voice& x) { return x.id == id; });
    }
}

bool AudioSystem::isPlaying(VoiceId id) const {
    const Voice* v = find(id);
    return v && running(*v);
}

SpatialMix AudioSystem::mixOf(VoiceId id) const {
    const Voice* v = find(id);
    // The default mix has gain 1 and angle 0, so an ended voice reads as full and centred.
    return v && running(*v) ? v->mix : SpatialMix{};
}

std::size_t AudioSystem::voiceCount() const {
    const auto live = playing();
    return std::size_t(
        std::count_if(live.begin(), live.end(), [this](const Voice& v) { return running(v); }));
}

void AudioSystem::setVoiceVolume(VoiceId id, float volume) {
    if (Voice* v = find(id)) {
        v->params.volume = unitVolume(volume);
        update(*v);
    }
}

namespace {
template <class T> bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

void AudioSystem::setVoicePoint(VoiceId id, Vec3 point) {
    Voice* v = find(id);
    if (!v || !v->params.positional || sameBits(v->params.point, point)) return;
    v->params.point = point;
    v->mix = spatialMix(listenerPos_, listenerRot_, point, rolloffOf(*v));
    update(*v);
}

void AudioSystem::setListener(Vec3 position, Quat rotation) {
    const Quat r = rotation.normalized();
    const bool moved = !sameBits(position, listenerPos_) || !sameBits(r, listenerRot_);
    listenerPos_ = position;
    listenerRot_ = r;
    prune();
    if (moved) remix();
}

void AudioSystem::setRolloff(Rolloff r) {
    rolloff_ = r;
    remix();
}

Rolloff AudioSystem::rolloffOf(const Voice& v) const {
    Rolloff r = rolloff_;
    if (std::isfinite(v.params.minDistance) && v.params.minDistance > 0)
        r.minDistance = std::min(v.params.minDistance, r.maxDistance);
    return r;
}

void AudioSystem::remix() {
    for (Voice& v : playing()) {
        if (!v.params.positional) continue;
        SpatialMix m = spatialMix(listenerPos_, listenerRot_, v.params.point, rolloffOf(v));
        if (m == v.mix) continue;
        v.mix = m;
        update(v);
    }
}

void AudioSystem::setVolume(float v) {
    volume_ = unitVolume(v);
    updateOutput();
}

void AudioSystem::setSoundVolume(float v) {
    soundVolume_ = unitVolume(v);
    updateLevel(false);
}

void AudioSystem::setMusicVolume(float v) {
    musicVolume_ = unitVolume(v);
    updateLevel(true);
}

void AudioSystem::updateLevel(bool music) {
    prune();
    for (Voice& v : playing())
        if (v.params.music == music) update(v);
}

float AudioSystem::levelOf(VoiceId id) const {
    const Voice* v = find(id);
    return v && running(*v) ? levelOf(*v) : 0.0f;
}

void AudioSystem::setPaused(bool p) {
    // Stored first, because the backend's updateOutput can read the new state through held().
    paused_ = p;
    updateOutput();
}

void AudioSystem::setSuspended(bool s) {
    suspended_ = s;
    updateOutput();
}

std::unique_ptr<AudioSystem> makeNullAudio() {
    return std::make_unique<NullAudio>();
}

} // namespace engine
