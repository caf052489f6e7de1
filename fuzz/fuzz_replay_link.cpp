// Reads arbitrary bytes as a replay link. What reads plays through to its end and makes the same
// link again; what does not is refused with one of the refusal lines, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/ReplayLink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::LinkReading read = engine::readReplayLink(text, "");
    if (!read.replay) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    engine::ReplayFrames frames(read.replay->frames, read.replay->start);
    engine::ReplayFrame f;
    double seconds = 0;
    while (frames.next(f)) {
        seconds += f.setting.dt;
        if (!(f.setting.dt >= engine::kMinScriptDt && f.setting.dt <= engine::kMaxScriptDt)) __builtin_trap();
    }
    if (!frames.done() || seconds > engine::MissionRecording::kMaxSeconds + 1) __builtin_trap();
    const engine::LinkReading again =
        engine::readReplayLink(engine::encodeReplay(*read.replay).insert(0, "r="), "");
    if (!again.replay || again.replay->frames != read.replay->frames ||
        again.replay->start != read.replay->start)
        __builtin_trap();
    return 0;
}
