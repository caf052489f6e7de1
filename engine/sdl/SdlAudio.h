#pragma once
// The SDL2_mixer audio backend. Clips are WAV assets, cached by name: those of the sounds
// folder are converted on a thread from the start, any other on first use.
#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

// Opens the sound device; with none it falls back to SDL's silent dummy driver, so voices
// still start, run and end in real time. The mixer's channels belong to the process, so one
// engine at a time has it: while another holds it, and when the mixer cannot open at all,
// this returns null and says why in `why` (an engine given null audio stays silent).
std::unique_ptr<AudioSystem> openSdlAudio(const std::string& assetsDir, std::string& why);

} // namespace engine
