#pragma once
// Scripted input: headless runs replay a text file of timed key, pointer and UI events.
//
// One event a line; `#` outside double quotes starts a comment; blank lines are ignored.
// A line is a time in seconds of real (unscaled) run time, a verb and its arguments,
// separated by spaces or tabs:
//   T key NAME                 key down at T, up one frame later
//   T press NAME / T release NAME
//   T tap X Y                  finger 0 Began at (X, Y) at T, Ended one frame later
//   T drag X1 Y1 X2 Y2 D       finger 0 Began at T, Moved each frame, Ended at (X2, Y2) at T+D
//   T click PATH               pointer down on a UI element, up one frame later
//   T hold PATH D              pointer down on a UI element at T, up at T+D
//   T quit
// Screen points are pixels, origin top-left. A PATH containing spaces is written in double
// quotes. Times and durations are non-negative decimals without a sign or exponent;
// coordinates may carry a sign.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"

namespace engine {

enum class ScriptVerb : std::uint8_t { Key, Press, Release, Tap, Drag, Click, Hold, Quit };

struct ScriptEvent {
    double time = 0;          // seconds of real run time
    ScriptVerb verb = ScriptVerb::Quit;
    Key key = Key::Unknown;   // key, press, release
    Vec2 a, b;                // tap: a; drag: from a to b
    double duration = 0;      // drag, hold
    std::string path;         // click, hold
    int line = 0;             // 1-based, for messages
};

// A script that does not parse. what() reads "FILE:LINE:COL: expected ..., got ...",
// the column being the 1-based byte column of the offending token.
class InputScriptError : public std::runtime_error {
public:
    InputScriptError(std::string message, int line, int column)
        : std::runtime_error(std::move(message)), line_(line), column_(column) {}
    int line() const { return line_; }
    int column() const { return column_; }

private:
    int line_;
    int column_;
};

constexpr std::size_t kMaxScriptLineBytes = 4096;
constexpr std::size_t kMaxScriptEvents = 100000;

// Parses a whole script; `fileName` is only used in messages. Returns the events sorted by
// time, lines of equal time in script order. Throws InputScriptError on the first bad line,
// and on a line longer than kMaxScriptLineBytes or more than kMaxScriptEvents events.
std::vector<ScriptEvent> parseInputScript(std::string_view text, std::string_view fileName);

// Finds where a UI element is on screen, so scripted clicks can land on it.
class UiLocator {
public:
    virtual ~UiLocator() = default;
    // The element's screen point in pixels (origin top-left); nullopt when nothing is at `path`.
    virtual std::optional<Vec2> screenPointOf(std::string_view path) const = 0;
};

// Turns parsed events into one FrameInput a frame.
//
// Delivery rule: an event at time T goes out in the first frame whose start time is
// >= T - 1e-9, so it lands in exactly one frame whatever the frame length. Anything a verb
// does "one frame later" (key up after `key`, pointer up after `tap` and `click`) goes out
// in the next call; a drag or hold ends in the first frame at or after T+D, and never in the
// frame it began. Between those, a drag reports Moved at its position at each frame start
// and a hold reports Stationary. All pointer events are finger 0.
//
// Keys report down and up on changes only: pressing a held key or releasing a free one
// reports nothing. keysHeld lists the held keys in Key order.
//
// click and hold resolve their path through the locator when they begin; the matching up
// reuses that point. A path that resolves to nothing is logged as a warning once and the
// event is dropped. Both also report a UiPress (down, then up) in FrameInput::uiPresses.
class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<ScriptEvent> events);

    // Delivery depends on frame start times only; frameDt is taken so callers can pass
    // the frame as they see it, and is not used.
    FrameInput next(double realTimeAtFrameStart, double frameDt, const UiLocator& ui);

    // Every event has been delivered, including its later up or end.
    bool done() const { return next_ == events_.size() && active_.empty(); }

private:
    // Something begun in an earlier frame that still has to report its end.
    struct Active {
        enum class Kind : std::uint8_t { KeyUp, Pointer };
        Kind kind = Kind::KeyUp;
        Key key = Key::Unknown;
        Vec2 from, to;          // pointer: moves from `from` at `start` to `to` at `end`
        double start = 0, end = 0;
        bool moves = false;     // drag: Moved between; otherwise Stationary
        bool uiPress = false;   // click, hold: report the UiPress up at the end
        std::string path;
    };

    void begin(const ScriptEvent& e, FrameInput& out, const UiLocator& ui);
    void pressKey(Key k, FrameInput& out);
    void releaseKey(Key k, FrameInput& out);

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<Active> active_;
    bool held_[std::size_t(Key::Count)] = {};
};

} // namespace engine
