#pragma once
// A mission as it is played, from the moment its scene starts: what it started from, then
// each frame's time, screen, suspension, edits and input, as a compact byte stream that a
// replay link carries and a replay plays back frame for frame.
//
// The storage is reserved once and kept from mission to mission, so recording a frame takes
// nothing from the heap. It holds kMaxSeconds of play: a mission that runs longer can no
// longer be shared from its start (the engine cannot capture a running world to start from).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ReplayBytes.h"

namespace engine {

// What a fresh engine needs to start the mission as the recorded one did.
struct ReplayStart {
    std::string scene;
    Random::State random{};
    Clock::State clock; // as it stood before the frame the scene started in
    Vec2 screen{1280, 720};
    SafeArea safeArea, reservedArea;
    float dpi = 0;
    std::vector<std::pair<std::string, std::int32_t>> prefs;
    bool operator==(const ReplayStart&) const = default;
};

// What the host gives the engine for one frame besides its input.
struct FrameSetting {
    double dt = 1.0 / 60;
    Vec2 screen{1280, 720};
    SafeArea safeArea, reservedArea;
    bool suspended = false;
    bool operator==(const FrameSetting&) const = default;
};

class MissionRecording {
public:
    static constexpr double kMaxSeconds = 15 * 60;
    // Far more than kMaxSeconds of steady play takes; a flood of input ends the recording early.
    static constexpr std::size_t kReservedBytes = std::size_t(2) << 20;

    MissionRecording();
    MissionRecording(const MissionRecording&) = delete;
    MissionRecording& operator=(const MissionRecording&) = delete;

    // A mission started: the recording so far is dropped (its room kept) and a new one begins.
    void begin(ReplayStart start);
    // No mission is being recorded (the scene that started is not one).
    void clear();
    bool active() const { return active_; }
    // The mission ran past what the recording holds: it can no longer be shared from its start.
    bool full() const { return full_; }
    const ReplayStart& start() const { return start_; }

    // After each frame: what the engine was given for it.
    void frame(const FrameSetting& setting, const FrameInput& in);
    // An edit made between frames (the inspector), given to the next frame.
    void edit(const ScriptEdit& e);

    // The frames so far, as a replay link carries them.
    std::vector<std::uint8_t> frames() const;
    long frameCount() const { return frames_; }
    double seconds() const { return seconds_; }

private:
    void flushRun();
    void putCoordinate(float v, std::int64_t& last);
    void putArea(const SafeArea& a);

    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> edits_; // encoded edits waiting for the next frame
    replaybytes::Writer w_{bytes_};   // into bytes_, or edits_ while an edit is written
    ReplayStart start_;
    FrameSetting last_;
    std::uint32_t held_ = 0;
    std::int64_t lastX_ = 0, lastY_ = 0;
    std::uint64_t run_ = 0;
    long frames_ = 0;
    double seconds_ = 0;
    bool active_ = false, full_ = false;
};

// One frame of a recording, as its player gives it to the engine.
struct ReplayFrame {
    FrameSetting setting;
    FrameInput input;
    std::vector<ScriptEdit> edits;
};

// Reads a recording's frames back in order. A stream that does not read is refused whole
// (check() says why), so a replay never stops half way through a damaged one.
class ReplayFrames {
public:
    ReplayFrames(std::span<const std::uint8_t> bytes, const ReplayStart& start);
    // "" when every frame reads; else what is wrong.
    static std::string check(std::span<const std::uint8_t> bytes);

    // The next frame; false at the end of the recording.
    bool next(ReplayFrame& out);
    bool done() const { return run_ == 0 && at_ >= bytes_.size(); }
    long frameCount() const { return frames_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    FrameSetting setting_;
    std::uint32_t held_ = 0;
    std::int64_t lastX_ = 0, lastY_ = 0;
    std::uint64_t run_ = 0;
    long frames_ = 0;
};

} // namespace engine
