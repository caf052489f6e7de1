#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/audio/Mastering.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace engine {
namespace {

constexpr int kChannels = 32;
constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024; // about 23 ms
// Each voice is mixed this far under its level, so that the mixer's 16-bit sum of a launch,
// a blast and the music does not clip; the limiter after the mix gives it back, peaks aside.
constexpr float kHeadroom = 0.25f; // -12 dB

// The mixer's channels are process-wide: one backend, of one engine, at a time. Atomic, so
// engines on threads of their own cannot both take it.
std::atomic<bool> g_open{false};

std::string sdlError() {
    return SDL_GetError();
}

// Brings up SDL's audio and the mixer, falling back to the dummy driver. False if even that fails.
bool openMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warning("no audio driver (" + sdlError() + "): using the silent one");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log::error("audio: cannot start the silent driver either: " + sdlError());
            return false;
        }
    }
    if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
        // Typically ALSA with no card: the driver starts but no device opens.
        log::warning("no sound device (" + sdlError() + "): using the silent driver");
        if (SDL_AudioInit("dummy") != 0 || Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
            log::error("audio: cannot open the silent driver either: " + sdlError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    Mix_AllocateChannels(kChannels);
    return true;
}

int mixVolume(float unit) {
    return int(std::lround(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

class SdlAudio final : public AudioSystem {
public:
    explicit SdlAudio(std::string assetsDir)
        : assets_(std::move(assetsDir)), owner_(kChannels, 0), gains_(kChannels) {
        const char* driver = SDL_GetCurrentAudioDriver();
        log::info(std::string("audio: SDL_mixer on the \"") + (driver ? driver : "?") + "\" driver");
        int rate = kRate, channels = 2;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        outChannels_ = std::max(channels, 1);
        limiter_ = std::make_unique<Limiter>(outChannels_, Limiter::Settings{.rate = rate});
        mixBuffer_.resize(std::size_t(kBufferFrames * outChannels_));
        // The mixer opens 16-bit output only (no format change is allowed it).
        if (format == AUDIO_S16SYS)
            Mix_SetPostMix(&SdlAudio::master, this);
        else
            log::warning("audio: the mixer's output is not 16-bit: played without the limiter");
            // Converting a clip to the mixer's rate costs milliseconds (the menu's music about 7):
            // done on a thread of its own from the start, the first play of a clip finds it ready
            // instead of stalling its frame (the main menu's first, a mission's first blast).
            // A page not served for threads has none: there each clip is converted at its first play.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
        loader_ = std::thread([this, names = soundFiles()] { preload(names); });
#endif
    }

    ~SdlAudio() override {
        stopLoading_ = true; // it may be converting a clip: it stops after that one
        if (loader_.joinable()) loader_.join();
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        for (auto& [name, chunk] : clips_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_open = false;
    }

protected:
    bool start(Voice& v) override {
        Mix_Chunk* chunk = clip(v.clip.name);
        if (!chunk) return false;
        const int ch = Mix_GroupAvailable(-1);
        if (ch < 0 || ch >= kChannels) {
            if (!warnedFull_)
                log::warning("audio: all " + std::to_string(kChannels) + " channels busy, sounds dropped");
            warnedFull_ = true;
            return false;
        }
        // The channel is idle, so it can be set up before anything of the clip is mixed.
        // A held start begins silent and is paused at once; the volume is restored paused.
        // A channel's effects go when its sound ends; each voice sets up its own.
        Mix_UnregisterAllEffects(ch);
        placeOn(ch, v);
        Mix_RegisterEffect(ch, &SdlAudio::voiceGain, nullptr, this);
        Mix_Volume(ch, held() ? 0 : channelVolume(v));
        if (Mix_PlayChannel(ch, chunk, v.params.loop ? -1 : 0) != ch) {
            log::warning("audio: cannot play \"" + v.clip.name + "\": " + sdlError());
            return false;
        }
        if (held()) {
            Mix_Pause(ch);
            Mix_Volume(ch, channelVolume(v));
        }
        v.channel = ch;
        owner_[std::size_t(ch)] = v.id;
        return true;
    }

    void halt(Voice& v) override {
        if (!owns(v)) return;
        Mix_HaltChannel(v.channel);
        owner_[std::size_t(v.channel)] = 0;
    }

    bool running(const Voice& v) const override {
        return owns(v) && Mix_Playing(v.channel) != 0;
    }

    void update(const Voice& v) override {
        if (!owns(v)) return;
        placeOn(v.channel, v);
        Mix_Volume(v.channel, channelVolume(v));
    }

    void updateOutput() override {
        Mix_MasterVolume(mixVolume(volume()));
        if (held())
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

private:
    bool owns(const Voice& v) const {
        return v.channel >= 0 && v.channel < kChannels && owner_[std::size_t(v.channel)] == v.id;
    }

    int channelVolume(const Voice& v) const {
        // Past the far distance the mixer's attenuation is not quite silent; the volume is.
        return v.params.positional && v.mix.gain <= 0 ? 0 : mixVolume(levelOf(v));
    }

    // What the voice's effect scales each ear by, read on the mixer's thread.
    void placeOn(int ch, const Voice& v) {
        const StereoGains g = v.params.positional ? stereoGains(v.mix) : StereoGains{};
        ChannelGains& out = gains_[std::size_t(ch)];
        out.left.store(g.left * kHeadroom, std::memory_order_relaxed);
        out.right.store(g.right * kHeadroom, std::memory_order_relaxed);
    }

    static Sint16 toS16(float x) {
        return Sint16(std::lround(std::clamp(x, -32768.0f, 32767.0f)));
    }

    // A channel's samples before the mixer sums them: the pan and the headroom, in floats,
    // where the mixer's own volume steps are 1/128.
    static void voiceGain(int ch, void* stream, int len, void* self) {
        if (ch < 0 || ch >= kChannels) return;
        auto* audio = static_cast<SdlAudio*>(self);
        const ChannelGains& g = audio->gains_[std::size_t(ch)];
        const float left = g.left.load(std::memory_order_relaxed),
                    right = g.right.load(std::memory_order_relaxed);
        auto* s = static_cast<Sint16*>(stream);
        const auto n = std::size_t(len) / sizeof(Sint16);
        if (audio->outChannels_ == 2) {
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                s[i] = toS16(s[i] * left);
                s[i + 1] = toS16(s[i + 1] * right);
            }
        } else {
            const float both = (left + right) / 2;
            for (std::size_t i = 0; i < n; ++i) s[i] = toS16(s[i] * both);
        }
    }

    // The summed output: the headroom given back, then held under the ceiling.
    static void master(void* self, Uint8* stream, int len) {
        auto* audio = static_cast<SdlAudio*>(self);
        auto* s = reinterpret_cast<Sint16*>(stream);
        const auto ch = std::size_t(audio->outChannels_);
        std::size_t frames = std::size_t(len) / sizeof(Sint16) / ch;
        std::vector<float>& buf = audio->mixBuffer_; // sized once: nothing is allocated here
        constexpr float kIn = 1 / (kHeadroom * 32768.0f);
        while (frames > 0) {
            const std::size_t n = std::min(frames, buf.size() / ch);
            for (std::size_t i = 0; i < n * ch; ++i) buf[i] = float(s[i]) * kIn;
            audio->limiter_->process(buf.data(), n);
            for (std::size_t i = 0; i < n * ch; ++i) s[i] = toS16(buf[i] * 32768.0f);
            s += n * ch;
            frames -= n;
        }
    }

    Mix_Chunk* clip(const std::string& name) {
        std::unique_lock lock(clipsLock_);
        // The one the loader is converting is as good as ready.
        converted_.wait(lock, [&] { return converting_ != name; });
        auto it = clips_.find(name);
        if (it != clips_.end()) return it->second;
        lock.unlock();
        Mix_Chunk* chunk = nullptr;
        std::string path = assets_.pathOf(name);
        if (path.empty()) {
            log::warning("audio: \"" + name + "\" is not a valid asset name");
        } else if (std::string err; !(chunk = convert(path, err))) {
            log::warning("audio: cannot load " + err);
        }
        // A clip that failed stays cached as missing: one warning, not one per play.
        lock.lock();
        return keep(name, chunk);
    }

    // Caches a converted clip unless the loader or a play got there first; under clipsLock_.
    Mix_Chunk* keep(const std::string& name, Mix_Chunk* chunk) {
        auto [it, fresh] = clips_.emplace(name, chunk);
        if (!fresh && chunk) Mix_FreeChunk(chunk);
        return it->second;
    }

    // A WAV file in the mixer's format; null with `error` set when it cannot be had.
    static Mix_Chunk* convert(const std::string& path, std::string& error) {
        std::string bytes;
        if (error = files::read(path, bytes); !error.empty()) return nullptr;
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!chunk) error = path + ": " + sdlError();
        return chunk;
    }

    // The WAV files of the sounds folder, as clip names.
    std::vector<std::string> soundFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(assets_.dir() + "/sounds", ec))
            if (f.path().extension() == ".wav") names.push_back("sounds/" + f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Converts the named clips not yet played. One that fails is left to its first play,
    // which says why.
    void preload(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            if (stopLoading_) return;
            const std::string path = assets_.pathOf(name);
            if (path.empty()) continue;
            {
                std::lock_guard lock(clipsLock_);
                if (clips_.count(name)) continue;
                converting_ = name;
            }
            std::string err;
            Mix_Chunk* chunk = convert(path, err);
            {
                std::lock_guard lock(clipsLock_);
                if (chunk) keep(name, chunk);
                converting_.clear();
            }
            converted_.notify_all();
        }
    }

    Assets assets_;
    std::mutex clipsLock_;
    std::condition_variable converted_;
    std::string converting_; // by the loader, now
    std::unordered_map<std::string, Mix_Chunk*> clips_;
    std::vector<VoiceId> owner_; // the voice on each channel
    struct ChannelGains {
        std::atomic<float> left{kHeadroom}, right{kHeadroom};
    };
    std::vector<ChannelGains> gains_; // of each channel's voice
    int outChannels_ = 2;
    std::unique_ptr<Limiter> limiter_; // on the mixer's thread only
    std::vector<float> mixBuffer_;
    bool warnedFull_ = false;
    // std::thread, not std::jthread: the web build's C++ library has no jthread.
    std::atomic<bool> stopLoading_ = false;
    std::thread loader_; // last: it goes first, before what it fills
};

} // namespace

std::unique_ptr<AudioSystem> openSdlAudio(const std::string& assetsDir, std::string& why) {
    bool expected = false;
    if (!g_open.compare_exchange_strong(expected, true)) {
        why = "the sound mixer is already open for another engine";
        return nullptr;
    }
    if (!openMixer()) {
        g_open = false;
        why = "the sound mixer cannot open";
        return nullptr;
    }
    return std::make_unique<SdlAudio>(assetsDir);
}

} // namespace engine
