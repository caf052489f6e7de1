#pragma once
// Sound as the game hears it: one-shot clips at a world point, the voices that audio sources
// start and stop, the listener, the global volume and pause.
//
// The bookkeeping lives here and is the same for every backend: voice ids, volumes, how a
// point is heard from the listener, what is held by the pause. A backend (SDL_mixer, or the
// null one of headless runs and tests) only makes it audible. The null backend has no clock:
// its one-shots are over as soon as they start, and a voice started by play() runs until
// it is stopped.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"

namespace engine {

// Names one playing sound; 0 names none. Ids are never reused within a run.
using VoiceId = std::uint32_t;

// How loudness falls with distance: full within minDistance, minDistance / distance beyond
// it, silent past maxDistance.
struct Rolloff {
    float minDistance = 10;
    float maxDistance = 500;
};

// How a sound at a world point is heard from the listener.
struct SpatialMix {
    float gain = 1;  // 0 to 1, from the distance
    float angle = 0; // degrees clockwise from the listener's forward, in [0, 360): 90 is to the right
    bool operator==(const SpatialMix&) const = default;
};

SpatialMix spatialMix(Vec3 listenerPosition, Quat listenerRotation, Vec3 point, Rolloff rolloff = {});

struct VoiceParams {
    float volume = 1;   // 0 to 1
    bool music = false; // on the music volume, else on the sound-effects volume
    bool loop = false;
    bool oneShot = false;    // fire and forget: an audio source's playOneShot, a clip at a point
    bool positional = false; // heard from `point` (else the same in both ears, at full gain)
    Vec3 point;
    // Heard at full loudness within this distance, a loud sound farther than most: 0 keeps
    // the system's rolloff.
    float minDistance = 0;
};

// A sound as it was started, for tests and headless runs to hear what happened.
struct SoundPlay {
    VoiceId voice = 0;
    SoundRef clip;
    VoiceParams params;
    SpatialMix mix;      // as heard when it started
    bool audible = true; // the backend had the clip and a channel for it
};

// The last sounds started, oldest first, in storage made once: a sound started in play takes
// nothing from the heap (a clip name longer than any before aside).
class RecentSounds {
public:
    static constexpr std::size_t kCapacity = 64;
    RecentSounds();
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const SoundPlay& operator[](std::size_t i) const { return items_[(first_ + i) % kCapacity]; }
    const SoundPlay& front() const { return (*this)[0]; }
    const SoundPlay& back() const { return (*this)[size_ - 1]; }
    void clear() { first_ = size_ = 0; }
    // The entry for a sound starting now: a new one, or the oldest when full.
    SoundPlay& push();

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SoundPlay;
        using difference_type = std::ptrdiff_t;
        using pointer = const SoundPlay*;
        using reference = const SoundPlay&;
        const_iterator() = default;
        const_iterator(const RecentSounds* r, std::size_t i) : r_(r), i_(i) {}
        reference operator*() const { return (*r_)[i_]; }
        pointer operator->() const { return &(*r_)[i_]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const RecentSounds* r_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    std::vector<SoundPlay> items_;
    std::size_t first_ = 0, size_ = 0;
};

class AudioSystem {
public:
    static constexpr std::size_t kRecentSounds = RecentSounds::kCapacity;

    virtual ~AudioSystem() = default;
    AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // A clip played once at a world point, attenuated and panned from the listener.
    // Returns its voice (0 when there is no clip).
    VoiceId playOneShot(const SoundRef& clip, Vec3 worldPoint, float volumeScale = 1);
    // Starts a voice. Started while paused, it holds until the pause is lifted.
    VoiceId play(const SoundRef& clip, const VoiceParams& params);
    void stop(VoiceId voice);
    bool isPlaying(VoiceId voice) const;
    void setVoiceVolume(VoiceId voice, float volume);
    // Moves a positional voice.
    void setVoicePoint(VoiceId voice, Vec3 point);
    // How a playing voice is heard now (full and centred when it is not positional or not playing).
    SpatialMix mixOf(VoiceId voice) const;
    // Voices still playing.
    std::size_t voiceCount() const;

    // Where sounds are heard from; the origin facing +z until a listener says otherwise.
    void setListener(Vec3 position, Quat rotation);
    void resetListener() { setListener({}, Quat::identity()); }
    Vec3 listenerPosition() const { return listenerPos_; }
    Quat listenerRotation() const { return listenerRot_; }
    void setRolloff(Rolloff r);
    Rolloff rolloff() const { return rolloff_; }

    // The global listener volume, 0 to 1.
    void setVolume(float volume);
    float volume() const { return volume_; }
    // The player's levels, 0 to 1, under the global volume: one for music voices, one for
    // everything else. They scale what plays now and what starts later.
    void setSoundVolume(float volume);
    float soundVolume() const { return soundVolume_; }
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    // A voice's own volume times its level (0 when it is not playing); the global volume aside.
    float levelOf(VoiceId voice) const;
    // The global pause: every playing sound holds until it is lifted. The game's own switch.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    // The platform's hold (window minimised): like the pause, but kept apart from it so that
    // resuming the window does not lift a pause the game set.
    void setSuspended(bool suspended);
    bool suspended() const { return suspended_; }

    // The last kRecentSounds sounds started, oldest first.
    const RecentSounds& recentSounds() const { return recent_; }
    void clearRecentSounds() { recent_.clear(); }

protected:
    struct Voice {
        VoiceId id = 0;
        SoundRef clip;
        VoiceParams params;
        SpatialMix mix;
        int channel = -1; // the backend's own
    };

    // Output is held by the pause or the suspension.
    bool held() const { return paused_ || suspended_; }
    // What a backend plays a voice at: its own volume times its level.
    float levelOf(const Voice& v) const {
        return v.params.volume * (v.params.music ? musicVolume_ : soundVolume_);
    }

    // Backend side. start makes a voice audible (held when held() says so) and may set its
    // channel; false when it cannot (no such clip, no free channel).
    virtual bool start(Voice& v) = 0;
    virtual void halt(Voice& v) = 0;
    // Whether a started voice is still sounding (or held).
    virtual bool running(const Voice& v) const = 0;
    // The voice's volume or mix changed.
    virtual void update(const Voice& v) = 0;
    // The global volume, the pause or the suspension changed.
    virtual void updateOutput() = 0;

private:
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void prune();
    void updateLevel(bool music);
    // The voices playing, the first liveVoices_ of voices_; those past them are kept for
    // their storage, so a voice started in play takes nothing from the heap.
    std::span<Voice> playing() { return {voices_.data(), liveVoices_}; }
    std::span<const Voice> playing() const { return {voices_.data(), liveVoices_}; }
    template <class Ended> void dropVoices(Ended&& ended);

    std::vector<Voice> voices_;
    std::size_t liveVoices_ = 0;
    RecentSounds recent_;
    Vec3 listenerPos_;
    Quat listenerRot_;
    Rolloff rolloff_;
    // Every positional voice's mix is the one its point, the listener and the rolloff give;
    // so a voice or a listener that reports the same place again changes nothing.
    void remix();
    Rolloff rolloffOf(const Voice& v) const;
    float volume_ = 1;
    float soundVolume_ = 1, musicVolume_ = 1;
    bool paused_ = false;
    bool suspended_ = false;
};

std::unique_ptr<AudioSystem> makeNullAudio();

} // namespace engine
