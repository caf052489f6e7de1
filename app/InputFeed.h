#pragma once
// What drives a run besides the window: an input script or a recorded session played back, and
// the recording of the session being played.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Files.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"

namespace engine {
class Engine;
class MissionRecording;
} // namespace engine

namespace app {

class SceneLocator;

// An edit a recorded session made between frames, made again before the same frame.
void applyScriptEdit(engine::Engine& e, const engine::ScriptEdit& x);

class InputFeed {
public:
    // What one run's script dumps may write in all: a scene is far smaller, a flood of dumps is not.
    static constexpr std::uint64_t kDumpBytesPerRun = std::uint64_t(256) << 20;
    explicit InputFeed(std::uint64_t dumpBytes = kDumpBytesPerRun)
        : dumpBytes_(dumpBytes), dumpBytesLeft_(dumpBytes) {}

    // Reads the script or session at `path`. Returns "" or the error, to print as it stands.
    std::string load(const std::string& path);
    bool scripted() const { return script_.has_value(); }
    // Where a recorded session starts (its scene, seed and preferences); empty for a plain script.
    const engine::ScriptStart& start() const { return start_; }
    // The script ends the run itself (a recorded session's end).
    bool endsTheRun() const { return script_ && script_->hasStop(); }

    // Keeps the session from here on, as a script that starts like `start`.
    void record(engine::ScriptStart start) { recorder_.emplace(std::move(start)); }
    engine::InputRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    // The script's edits go into the mission's recording too.
    void alsoRecordInto(engine::MissionRecording* mission) { mission_ = mission; }

    // Adds the script's events of the frame starting at `realTime` to `in`, and carries out its
    // controls on the engine (frame time, screen size, suspension, recorded edits). False when
    // the recorded session ended before this frame.
    bool next(engine::Engine& e, const SceneLocator& locator, double realTime, double& dt,
              engine::FrameInput& in);
    // A replay with a watch mark runs unseen (not presented, not paced) up to it.
    bool watching() const { return watching_; }
    // The script's dumps that could not be written since the last call, one line each.
    std::vector<std::string> takeFailures() { return std::exchange(failures_, {}); }
    // The window was minimised or restored: a recording keeps the gap.
    void windowSuspended(bool on) {
        if (recorder_) recorder_->suspend(on);
    }
    void recordFrame(double realTime, double dt, const engine::FrameInput& in, engine::Vec2 screen) {
        if (recorder_) recorder_->frame(realTime, dt, in, screen);
    }

private:
    void suspend(engine::Engine& e, bool on);
    void writeScriptDump(engine::Engine& e, const std::string& name);

    std::optional<engine::ScriptedInput> script_;
    engine::ScriptStart start_;
    std::optional<engine::InputRecorder> recorder_;
    engine::MissionRecording* mission_ = nullptr;
    std::string folder_;                            // the script's, where its dumps go
    std::optional<engine::files::FileId> scriptId_; // never written over by a dump
    std::uint64_t dumpBytes_, dumpBytesLeft_;
    bool dumpsRefused_ = false;
    std::vector<std::string> failures_;
    bool suspendedByReplay_ = false;
    bool watching_ = true;
};

} // namespace app
