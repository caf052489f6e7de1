#pragma once
// Keeps a session's input as it is played and writes it as an input script that replays it:
// the start (scene, seed, preferences), then for each frame its time, screen size, window
// minimising, edits, keys, pointers, wheel and UI presses (see engine/input/InputScript.h).
//
// A replay reproduces only from a known start, and nothing here can capture a running world.
// So the recording always runs from the start of the session (it is a few bytes a frame), and
// "the last minute" is that whole recording with a watch mark a minute before its end:
// playback runs the earlier frames unseen and shows the last minute.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

namespace engine {

class InputRecorder {
public:
    explicit InputRecorder(const ScriptStart& start);

    // Just before each frame runs, with what the engine is about to be given.
    void frame(double realTimeAtFrameStart, double dt, const FrameInput& in, Vec2 screen);
    // Happened between frames; written at the next frame.
    void suspend(bool on);
    void edit(ScriptEdit e);

    // The session so far, ending before the frame at `endTime`; with `watchFrom`, playback
    // shows it from that time on.
    std::string script(double endTime, std::optional<double> watchFrom = std::nullopt) const;
    // Frames recorded so far.
    long frames() const { return frames_; }

private:
    void line(double t, std::string_view rest);

    std::string text_;
    std::optional<double> dt_;
    std::optional<Vec2> screen_;
    std::vector<std::string> pending_; // verbs and arguments waiting for the next frame's time
    bool held_[std::size_t(Key::Count)] = {};
    long frames_ = 0;
};

} // namespace engine
