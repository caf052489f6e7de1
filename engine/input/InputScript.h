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
//   T dump FILE                write the scene as it stands before the frame at T, as
//                              `--dump` writes the last one (top level: scene, buildIndex,
//                              clock, audio, load, adverts; then objects), to FILE in the
//                              script's own folder (a relative name without . or .. steps;
//                              no link is followed, the script itself is never written; at
//                              most kMaxScriptDumps dump lines, and the runner caps the bytes)
//   T quit
//   T share                    ask for a link of the mission being played, as its SHARE does
// A recorded session (salvo --record) also uses the verbs below, which give each frame
// exactly what the recorded one had:
//   T dt SECONDS               this frame and those after it last SECONDS of real time
//   T pointer ID PHASE X Y     one pointer event as it stands (PHASE: began, moved,
//                              stationary, ended or cancelled)
//   T wheel STEPS              mouse wheel steps this frame (may carry a sign)
//   T ui PATH down|up          a press or release of a UI element, with no pointer event
//   T screen W H               the screen is W x H pixels from this frame on
//   T suspend / T resume       the window was minimised / restored before this frame
//   T timescale X              the time scale was set to X before this frame
//   T set PATH TYPE FIELD V    a component field was set before this frame (V: true, false,
//                              a number, or "X Y ..." in quotes for a vector)
//   T pref KEY VALUE           a preference was set before this frame (KEY in double quotes
//                              where it holds a space or #)
//   T watch                    playback shows the run from here; earlier frames run unseen
//   T stop                     the run ends before this frame
// and its known start, at time 0: `0 scene NAME`, `0 seed N` and `0 pref KEY VALUE` lines
// before any frame ran. A script that names a start scene is a replay: the run starts in
// that scene, with that seed, and with exactly those preferences. A script that names a start
// scene or has any `pref` line runs on preferences held in memory: the saved game is neither
// read nor written. Keys follow the rule of `salvo prefs set` (engine/prefs/KeyRule.h).
// Times, frame times and seeds have the command line's ranges: a time (and a drag's or hold's
// end) at most kMaxScriptSeconds, a frame time from kMinScriptDt to kMaxScriptDt, a screen side
// at most kMaxScriptScreen.
// Screen points are pixels, origin top-left. A PATH is slash-separated object names from a
// top-level object; where siblings share a name, "Name[i]" is the i-th of them from 0 (as
// dumps write it: "Targets/TargetBunker[2]"), and "Name" alone the first. A PATH (or FILE)
// containing spaces is written in double quotes. Times and durations are non-negative decimals without a sign
// or exponent; coordinates may carry a sign.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace engine {

enum class ScriptVerb : std::uint8_t {
    Key,
    Press,
    Release,
    Tap,
    Drag,
    Click,
    Hold,
    Quit,
    Dt,
    Pointer,
    Wheel,
    Ui,
    Screen,
    Suspend,
    Resume,
    TimeScale,
    Set,
    Pref,
    Watch,
    Stop,
    Scene,
    Seed,
    Dump,
    Share
};

struct ScriptEvent {
    double time = 0; // seconds of real run time
    ScriptVerb verb = ScriptVerb::Quit;
    Key key = Key::Unknown; // key, press, release
    Vec2 a, b;              // tap: a; drag: from a to b; pointer: a; screen: a
    double duration = 0;    // drag, hold
    double amount = 0;      // dt, wheel, timescale
    std::string path; // click, hold, ui, set: a scene path; scene: its name; pref: the key; dump: the file
    std::string type, field;                  // set
    std::string value;                        // set: the value as written, quotes removed
    int finger = 0;                           // pointer
    PointerPhase phase = PointerPhase::Began; // pointer
    bool down = true;                         // ui
    std::int32_t prefValue = 0;
    std::uint64_t seed = 0;
    int line = 0; // 1-based, for messages
};

// What a script says about the run before its first frame.
struct ScriptStart {
    bool replay = false; // the script names a start scene
    std::string scene;
    std::optional<std::uint64_t> seed;
    std::vector<std::pair<std::string, std::int32_t>> prefs;
    bool ownPrefs = false; // a replay, or a script with `pref` lines: the run's store is memory
};
ScriptStart scriptStart(const std::vector<ScriptEvent>& events);

// One edit made between frames (from the developer inspector), replayed before its frame.
struct ScriptEdit {
    enum class Kind : std::uint8_t { TimeScale, Field, Pref };
    Kind kind = Kind::TimeScale;
    double amount = 0;
    std::string path, type, field, value; // field: object path, component type, field, value text
    std::int32_t prefValue = 0;           // pref: path is the key
};

// Writes an input script line for each verb, numbers so they read back to the same double.
std::string formatScriptNumber(double v);
std::string quoteScriptPath(std::string_view path);
// "began", "moved", "stationary", "ended", "cancelled".
std::string_view scriptPhaseName(PointerPhase phase);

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
// The ranges of --seconds and --dt: every run a script leads to ends.
constexpr double kMaxScriptSeconds = 1'000'000;
constexpr double kMinScriptDt = 0.0001, kMaxScriptDt = 1;
// The largest screen of --size; a recorded window may have been smaller than its smallest.
constexpr double kMaxScriptScreen = 16384;
// Dump lines a script may have; what they may write in one run is capped by the runner.
constexpr std::size_t kMaxScriptDumps = 100;
// A recorded window session writes a frame-time line each frame: an hour at 60 fps is
// 216,000 lines, with room for its input.
constexpr std::size_t kMaxScriptEvents = 1000000;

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

    // What the last next() delivered beside the input: the frame time that holds from the
    // last `dt` line on (none before the first), a screen size, a window minimised or
    // restored, edits, dumps to write before the frame, the watch mark and the end of the run.
    struct FrameControl {
        std::optional<double> dt;
        std::optional<Vec2> screen;
        std::optional<bool> suspend;
        std::vector<ScriptEdit> edits;
        std::vector<std::string> dumps; // file names as the script gives them
        bool watch = false;
        bool stop = false;
        bool share = false;
    };
    const FrameControl& control() const { return control_; }
    // The script marks where playback is to be watched from (frames before run unseen).
    bool hasWatchMark() const;
    // The script ends the run itself (a recorded session).
    bool hasStop() const;

private:
    // Something begun in an earlier frame that still has to report its end.
    struct Active {
        enum class Kind : std::uint8_t { KeyUp, Pointer };
        Kind kind = Kind::KeyUp;
        Key key = Key::Unknown;
        Vec2 from, to; // pointer: moves from `from` at `start` to `to` at `end`
        double start = 0, end = 0;
        bool moves = false;   // drag: Moved between; otherwise Stationary
        bool uiPress = false; // click, hold: report the UiPress up at the end
        std::string path;
    };

    void begin(const ScriptEvent& e, FrameInput& out, const UiLocator& ui);
    // A verb that takes effect at once and leaves nothing running; false for the others.
    bool actAtOnce(const ScriptEvent& e, FrameInput& out);
    void pressKey(Key k, FrameInput& out);
    void releaseKey(Key k, FrameInput& out);

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<Active> active_;
    bool held_[std::size_t(Key::Count)] = {};
    FrameControl control_;
};

} // namespace engine
