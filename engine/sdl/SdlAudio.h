#pragma once
// The SDL2_mixer audio backend. Clips are WAV assets, loaded on first use and cached by name.
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

// Opens the sound device; with none it falls back to SDL's silent dummy driver, so voices
// still start, run and end in real time. Only one may be open at a time: a second request,
// or a mixer that cannot open at all, gets the null backend (with a log line).
std::unique_ptr<AudioSystem> makeSdlAudio(const std::string& assetsDir);

} // namespace engine
