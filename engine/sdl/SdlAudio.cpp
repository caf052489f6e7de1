#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/scene/Assets.h"

namespace engine {
namespace {

constexpr int kChannels = 32;
constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024; // about 23 ms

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
    explicit SdlAudio(std::string assetsDir) : assets_(std::move(assetsDir)), owner_(kChannels, 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        log::info(std::string("audio: SDL_mixer on the \"") + (driver ? driver : "?") + "\" driver");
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
        Mix_UnregisterAllEffects(ch);
        placeOn(ch, v);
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

    static void placeOn(int ch, const Voice& v) {
        if (!v.params.positional) {
            Mix_SetPosition(ch, 0, 0); // centred at full gain: the effect is removed
            return;
        }
        // The mixer's distance 0..255 scales linearly from full to nothing.
        auto distance = Uint8(std::lround((1 - std::clamp(v.mix.gain, 0.0f, 1.0f)) * 255));
        Mix_SetPosition(ch, Sint16(std::lround(v.mix.angle) % 360), distance);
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
