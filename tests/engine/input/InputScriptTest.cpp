#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

using namespace engine;

namespace {

// Stands in for the scene: a test lists the elements that exist and where they are on screen. A
// path that is not listed gives no point, which is how a script meets an element that is missing.
class MapLocator : public UiLocator {
public:
    // The transparent std::less<> lets find() take a string_view without building a string first.
    std::map<std::string, Vec2, std::less<>> points;
    std::optional<Vec2> screenPointOf(std::string_view path) const override {
        auto it = points.find(path);
        if (it == points.end()) return std::nullopt;
        return it->second;
    }
};

// Runs a script for `frames` frames, adding up frame lengths the way the runner does.
std::vector<FrameInput> run(std::string_view script, double dt, int frames,
                            const UiLocator& ui = MapLocator{}) {
    ScriptedInput input(parseInputScript(script, "test.txt"));
    std::vector<FrameInput> out;
    double t = 0;
    for (int i = 0; i < frames; ++i, t += dt) out.push_back(input.next(t, dt, ui));
    return out;
}

std::vector<PointerPhase> phases(const FrameInput& f) {
    std::vector<PointerPhase> p;
    for (const auto& e : f.pointers) p.push_back(e.phase);
    return p;
}

// Gives back the error text, or "(parsed)" when there was none, so a line that is wrongly accepted
// fails with a readable difference. Only InputScriptError is caught; any other exception fails the
// test by itself.
std::string errorOf(std::string_view text) {
    try {
        parseInputScript(text, "level1.txt");
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "(parsed)";
}

} // namespace

TEST(InputScriptParse, GoodLines) {
    struct Case {
        std::string text;
        double time;
        ScriptVerb verb;
        Key key = Key::Unknown;
        Vec2 a{}, b{};
        double duration = 0;
        const char* path = "";
    };
    const Case cases[] = {
        {"1.5 key space", 1.5, ScriptVerb::Key, Key::Space},
        {"0 press left   # hold it", 0, ScriptVerb::Press, Key::Left},
        {"2\trelease\tf11", 2, ScriptVerb::Release, Key::F11},
        {"  3 key +", 3, ScriptVerb::Key, Key::Plus},
        {"3 key plus", 3, ScriptVerb::Key, Key::Plus},
        {"3 key minus#no space before the comment", 3, ScriptVerb::Key, Key::Minus},
        {"4 tap 10 -20.5", 4, ScriptVerb::Tap, Key::Unknown, {10, -20.5f}},
        {"4 tap +1. .5", 4, ScriptVerb::Tap, Key::Unknown, {1, 0.5f}},
        {"5 drag 0 0 100 50 0.5", 5, ScriptVerb::Drag, Key::Unknown, {0, 0}, {100, 50}, 0.5},
        {"6 click Canvas/TopBar/PauseButton",
         6,
         ScriptVerb::Click,
         Key::Unknown,
         {},
         {},
         0,
         "Canvas/TopBar/PauseButton"},
        {"6 click \"First Person Controls/Player\" # quoted",
         6,
         ScriptVerb::Click,
         Key::Unknown,
         {},
         {},
         0,
         "First Person Controls/Player"},
        {"7 hold \"Menu/#1 Button\" 2", 7, ScriptVerb::Hold, Key::Unknown, {}, {}, 2, "Menu/#1 Button"},
        {"7 hold Menu/Fire 0", 7, ScriptVerb::Hold, Key::Unknown, {}, {}, 0, "Menu/Fire"},
        {"8 quit\r", 8, ScriptVerb::Quit},
        {"00.250 quit", 0.25, ScriptVerb::Quit},
        // The edges of the ranges the command line also takes.
        {"1000000 stop", 1e6, ScriptVerb::Stop},
        {"999998 hold A 2", 999998, ScriptVerb::Hold, Key::Unknown, {}, {}, 2, "A"},
        // Far too small to tell from zero, yet a valid decimal.
        {"0." + std::string(400, '0') + "1 quit", 0, ScriptVerb::Quit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto events = parseInputScript(c.text, "test.txt");
        ASSERT_EQ(events.size(), 1u);
        const auto& e = events[0];
        EXPECT_EQ(e.time, c.time);
        EXPECT_EQ(e.verb, c.verb);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.a, c.a);
        EXPECT_EQ(e.b, c.b);
        EXPECT_EQ(e.duration, c.duration);
        EXPECT_EQ(e.path, c.path);
        EXPECT_EQ(e.line, 1);
    }
}

TEST(InputScriptParse, SortsStablyByTimeKeepingLineNumbers) {
    auto events = parseInputScript("# intro\n"
                                   "2 quit\n"
                                   "\n"
                                   "1 press a\n"
                                   "   \t\n"
                                   "0.5 tap 1 1\n"
                                   "1 release a\n"
                                   "1 key w",
                                   "test.txt");
    ASSERT_EQ(events.size(), 5u);
    std::vector<int> lines;
    for (const auto& e : events) lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{6, 4, 7, 8, 2}));
    EXPECT_TRUE(parseInputScript("", "empty.txt").empty());
    EXPECT_TRUE(parseInputScript("\n\n# nothing\n", "empty.txt").empty());
}

TEST(InputScriptParse, BadInputsNameLineColumnAndWhatWasExpected) {
    const std::string big(400, '9'); // beyond any double
    const std::string kVerbs =
        "a verb (key, press, release, tap, drag, click, hold, dump, quit, or one of a recorded session)";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"1 key foo", "level1.txt:1:7: expected a key name, got \"foo\""},
        {"1 key Space", "level1.txt:1:7: expected a key name, got \"Space\""},
        {"1 key", "level1.txt:1:6: expected a key name, got end of line"},
        {"1 key # a", "level1.txt:1:7: expected a key name, got end of line"},
        {"1 key a b", "level1.txt:1:9: expected end of line, got \"b\""},
        {"x key a", "level1.txt:1:1: expected a non-negative time in seconds, got \"x\""},
        {"-1 quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"-1\""},
        {"+1 quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"+1\""},
        {"1.5x quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"1.5x\""},
        {"nan quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"nan\""},
        {"inf quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"inf\""},
        {"1e3 quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"1e3\""},
        {". quit", "level1.txt:1:1: expected a non-negative time in seconds, got \".\""},
        {"1..2 quit", "level1.txt:1:1: expected a non-negative time in seconds, got \"1..2\""},
        {big + " quit",
         "level1.txt:1:1: expected a non-negative time in seconds, got \"" + std::string(40, '9') + "...\""},
        {"1", "level1.txt:1:2: expected " + kVerbs + ", got end of line"},
        {"1 Quit", "level1.txt:1:3: expected " + kVerbs + ", got \"Quit\""},
        {"1 tap 10", "level1.txt:1:9: expected a coordinate in pixels, got end of line"},
        {"1 tap 10 nan", "level1.txt:1:10: expected a coordinate in pixels, got \"nan\""},
        {"1 tap 10 --2", "level1.txt:1:10: expected a coordinate in pixels, got \"--2\""},
        {"1 tap 1" + std::string(39, '0') + " 0",
         "level1.txt:1:7: expected a coordinate in pixels, got \"1" + std::string(39, '0') + "\""},
        {"1 drag 0 0 1 1", "level1.txt:1:15: expected a non-negative duration in seconds, got end of line"},
        {"1 drag 0 0 1 1 -1", "level1.txt:1:16: expected a non-negative duration in seconds, got \"-1\""},
        {"1 hold Canvas/B 1s", "level1.txt:1:17: expected a non-negative duration in seconds, got \"1s\""},
        {"1 click", "level1.txt:1:8: expected a scene path, got end of line"},
        {"1 click \"\"", "level1.txt:1:9: expected a scene path, got \"\\\"\\\"\""},
        {"1 click \"Canvas/B", "level1.txt:1:18: expected a closing quote, got end of line"},
        {"1 click \"A\"B", "level1.txt:1:12: expected a space after the closing quote, got \"B\""},
        {"1 click \"A B\" C", "level1.txt:1:15: expected end of line, got \"C\""},
        {"1 key \x01\xff", "level1.txt:1:7: expected a key name, got \"\\x01\\xff\""},
        {"0 quit\n\n# fine\r\n  2 key foo\n3 quit", "level1.txt:4:9: expected a key name, got \"foo\""},
        // The verbs of a recorded session.
        // Frame times, times and seeds have the command line's ranges, so every run ends.
        {"1 dt 0", "level1.txt:1:6: expected a frame time in seconds (0.0001 to 1), got \"0\""},
        {"1 dt 0.000000001",
         "level1.txt:1:6: expected a frame time in seconds (0.0001 to 1), got \"0.000000001\""},
        {"1 dt 0.00009999",
         "level1.txt:1:6: expected a frame time in seconds (0.0001 to 1), got \"0.00009999\""},
        {"1 dt 1.5", "level1.txt:1:6: expected a frame time in seconds (0.0001 to 1), got \"1.5\""},
        {"99999999999 stop",
         "level1.txt:1:1: expected a time of at most 1000000 seconds, got \"99999999999\""},
        {"1000000.001 quit",
         "level1.txt:1:1: expected a time of at most 1000000 seconds, got \"1000000.001\""},
        {"999999 hold A 2", "level1.txt:1:15: expected a shorter duration, got \"2\""},
        {"0 seed 18446744073709551616",
         "level1.txt:1:8: expected a whole number, got \"18446744073709551616\""},
        // Preference keys follow `salvo prefs set`'s rule.
        {"1 pref a=b 3", "level1.txt:1:8: expected a preference key (a key cannot hold \"=\"), got \"a=b\""},
        {"0 pref \x1b[31mcash 3", "level1.txt:1:8: expected a preference key (a key cannot hold a line break "
                                  "or control character), got "
                                  "\"\\x1b[31mcash\""},
        {"0 pref \xc2\x9b"
         "31m 3",
         "level1.txt:1:8: expected a preference key (a key cannot hold a line break or "
         "control character), got \"\\xc2\\x9b31m\""},
        {"0 pref caf\xe9 3", "level1.txt:1:8: expected a preference key (a key must be UTF-8 text), got "
                             "\"caf\\xe9\""},
        {"0 pref", "level1.txt:1:7: expected a preference key, got end of line"},
        {"1 pointer -1 began 0 0", "level1.txt:1:11: expected a pointer id (0 to 1000), got \"-1\""},
        {"1 pointer 0 pressed 0 0",
         "level1.txt:1:13: expected a pointer phase (began, moved, stationary, ended or "
         "cancelled), got \"pressed\""},
        {"1 pointer 0 ended 5", "level1.txt:1:20: expected a coordinate in pixels, got end of line"},
        {"1 wheel", "level1.txt:1:8: expected wheel steps, got end of line"},
        {"1 ui Canvas/Fire sideways", "level1.txt:1:18: expected down or up, got \"sideways\""},
        {"1 screen 0 720", "level1.txt:1:10: expected a screen width in pixels (1 to 16384), got \"0\""},
        {"1 screen 1280 100000",
         "level1.txt:1:15: expected a screen height in pixels (1 to 16384), got \"100000\""},
        {"1 timescale -1", "level1.txt:1:13: expected a time scale (0 to 1000), got \"-1\""},
        {"1 set Gun Fire Power", "level1.txt:1:21: expected a value, got end of line"},
        {"1 pref cash 2147483648", "level1.txt:1:13: expected a 32-bit integer, got \"2147483648\""},
        {"1 scene Mission1", "level1.txt:1:1: expected time 0 for the start of the run, got \"1\""},
        {"0 seed -3", "level1.txt:1:8: expected a whole number, got \"-3\""},
        {"0 stop now", "level1.txt:1:8: expected end of line, got \"now\""},
        {"1" + std::string(308, '0') + " quit",
         "level1.txt:1:1: expected a time of at most 1000000 seconds, got \"1" + std::string(39, '0') +
             "...\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(errorOf(c.text), c.message);
    }
}

TEST(InputScriptParse, FrameTimesAtTheEdgesOfTheCommandLinesRange) {
    for (double dt : {0.0001, 1.0}) {
        const auto events = parseInputScript("0 dt " + formatScriptNumber(dt), "dt.txt");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].amount, dt);
    }
}

TEST(InputScriptParse, RecordedSessionLines) {
    const auto events =
        parseInputScript("0 scene rocketsScene1\n0 seed 18446744073709551615\n0 pref cash -5\n"
                         "0.5 pointer 2 cancelled -3.5 7\n0.5 ui \"Canvas/Fire Button\" up\n"
                         "0.5 set Gun/Cradle Fire Power \"1 2 3\"\n0.5 pref cash 12\n",
                         "rec.txt");
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[3].finger, 2);
    EXPECT_EQ(events[3].phase, PointerPhase::Cancelled);
    EXPECT_EQ(events[3].a, (Vec2{-3.5f, 7}));
    EXPECT_EQ(events[4].path, "Canvas/Fire Button");
    EXPECT_FALSE(events[4].down);
    EXPECT_EQ(events[5].path, "Gun/Cradle");
    EXPECT_EQ(events[5].type, "Fire");
    EXPECT_EQ(events[5].field, "Power");
    EXPECT_EQ(events[5].value, "1 2 3");

    // Only time-0 preferences are the start; a later one is an edit.
    const ScriptStart start = scriptStart(events);
    EXPECT_TRUE(start.replay);
    EXPECT_EQ(start.scene, "rocketsScene1");
    EXPECT_EQ(start.seed, 18446744073709551615ull);
    EXPECT_EQ(start.prefs, (std::vector<std::pair<std::string, std::int32_t>>{{"cash", -5}}));
    EXPECT_FALSE(scriptStart(parseInputScript("0 seed 3\n0 pref a 1\n", "s.txt")).replay);
    // Any script that sets a preference, at any time, plays on preferences of its own.
    EXPECT_TRUE(start.ownPrefs);
    EXPECT_TRUE(scriptStart(parseInputScript("0 seed 3\n0 pref a 1\n", "s.txt")).ownPrefs);
    EXPECT_TRUE(scriptStart(parseInputScript("5 pref a 1\n", "s.txt")).ownPrefs);
    EXPECT_TRUE(scriptStart(parseInputScript("0 scene Menu\n", "s.txt")).ownPrefs);
    EXPECT_FALSE(scriptStart(parseInputScript("0 seed 3\n1 key escape\n", "s.txt")).ownPrefs);
}

TEST(InputScriptParse, ErrorCarriesLineAndColumn) {
    try {
        parseInputScript("0 quit\n1 tap 3 y", "a.txt");
        // Without this, a parse that threw nothing would skip both checks and the test would pass.
        FAIL() << "parsed";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_EQ(e.column(), 9);
    }
}

TEST(InputScriptParse, CapsLineLengthAndEventCount) {
    // Comments count towards the cap too: it bounds what is read, not what is kept.
    EXPECT_EQ(errorOf("0 quit\n#" + std::string(kMaxScriptLineBytes, 'x')),
              "level1.txt:2:4097: expected at most 4096 bytes on a line, got more");
    EXPECT_EQ(errorOf("0 quit #" + std::string(kMaxScriptLineBytes - 8, 'x')), "(parsed)");

    std::string dumps;
    for (std::size_t i = 0; i < kMaxScriptDumps; ++i) dumps += "1 dump d.json\n";
    EXPECT_EQ(parseInputScript(dumps, "dumps.txt").size(), kMaxScriptDumps);
    EXPECT_EQ(errorOf(dumps + "2 key escape\n\t3 dump e.json\n"),
              "level1.txt:" + std::to_string(kMaxScriptDumps + 2) + ":2: expected at most " +
                  std::to_string(kMaxScriptDumps) + " dump lines, got more");

    std::string script;
    for (std::size_t i = 0; i < kMaxScriptEvents; ++i) script += "0 quit\n";
    EXPECT_EQ(parseInputScript(script, "many.txt").size(), kMaxScriptEvents);
    script += "\n  1 quit\n";
    EXPECT_EQ(errorOf(script), "level1.txt:" + std::to_string(kMaxScriptEvents + 2) +
                                   ":3: expected at most " + std::to_string(kMaxScriptEvents) +
                                   " events, got more");
}

TEST(ScriptedInput, EventLandsInFirstFrameStartingAtOrAfterItsTime) {
    struct Case {
        double dt;
        const char* time;
        int frame;
    };
    const Case cases[] = {
        {1.0 / 60, "1", 60},    {1.0 / 30, "1", 30},    {0.25, "1", 4},     {1.0 / 60, "0.1", 6},
        {1.0 / 30, "0.1", 3},   {0.25, "0.1", 1},       {1.0 / 60, "0", 0}, {0.25, "0.26", 2},
        {1.0 / 60, "0.51", 31}, {1.0 / 30, "0.51", 16}, {0.25, "0.5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("dt ") + std::to_string(c.dt) + ", key at " + c.time);
        auto frames = run(std::string(c.time) + " key space", c.dt, c.frame + 4);
        std::vector<int> down, up;
        for (int i = 0; i < int(frames.size()); ++i) {
            down.insert(down.end(), frames[i].keysDown.size(), i);
            up.insert(up.end(), frames[i].keysUp.size(), i);
        }
        EXPECT_EQ(down, std::vector<int>{c.frame});
        EXPECT_EQ(up, std::vector<int>{c.frame + 1});
    }
}

TEST(ScriptedInput, KeysStayHeldBetweenPressAndRelease) {
    auto f = run("0 press a\n"
                 "0.25 press a\n" // already held: no second down
                 "0.5 release a\n"
                 "0.5 release d\n" // never pressed: no up
                 "1 key w\n"
                 "1 press s\n"
                 "1.25 release s\n",
                 0.25, 7);
    using V = std::vector<Key>;
    EXPECT_EQ(f[0].keysDown, V{Key::A});
    EXPECT_EQ(f[0].keysHeld, V{Key::A});
    EXPECT_EQ(f[1].keysDown, V{});
    EXPECT_EQ(f[1].keysHeld, V{Key::A});
    EXPECT_EQ(f[2].keysUp, V{Key::A});
    EXPECT_EQ(f[2].keysHeld, V{});
    EXPECT_EQ(f[3].keysDown, V{});
    EXPECT_EQ(f[4].keysDown, (V{Key::W, Key::S}));
    EXPECT_EQ(f[4].keysHeld, (V{Key::W, Key::S}));
    EXPECT_EQ(f[5].keysUp, (V{Key::W, Key::S}));
    EXPECT_EQ(f[5].keysHeld, V{});
    EXPECT_EQ(f[6].keysUp, V{});

    Input input;
    input.setFrame(f[4]);
    EXPECT_TRUE(input.keyDown(Key::W));
    EXPECT_TRUE(input.keyHeld(Key::S));
    EXPECT_FALSE(input.keyUp(Key::W));
    EXPECT_FALSE(input.keyDown(Key::A));
    EXPECT_TRUE(input.anyKeyboardKeyDown());
    input.setFrame(f[5]);
    EXPECT_TRUE(input.keyUp(Key::S));
    EXPECT_FALSE(input.anyKeyDown());
}

TEST(ScriptedInput, KeyReleasedBeforeRepressInTheSameFrame) {
    // The `key` up is due at frame 1, as is the new press: up first, so it ends held.
    auto f = run("0 key p\n0.1 press p", 0.25, 2);
    EXPECT_EQ(f[1].keysUp, std::vector<Key>{Key::P});
    EXPECT_EQ(f[1].keysDown, std::vector<Key>{Key::P});
    // Taken the other way round, the press would find P still held and give no down, and the up
    // would then leave it released.
    EXPECT_EQ(f[1].keysHeld, std::vector<Key>{Key::P});
}

TEST(ScriptedInput, TapIsABeganThenEndedAndCountsAsAnyKey) {
    // The tap starts in frame 1 and ends a frame later at the same point, so the game sees a press
    // and a release in separate frames.
    auto f = run("0.25 tap 12 34", 0.25, 3);
    EXPECT_TRUE(f[0].pointers.empty());
    // An ASSERT, because the next lines index the pointer list, which would be out of bounds if it
    // were empty.
    ASSERT_EQ(phases(f[1]), std::vector<PointerPhase>{PointerPhase::Began});
    EXPECT_EQ(f[1].pointers[0].position, Vec2(12, 34));
    EXPECT_EQ(f[1].pointers[0].fingerId, 0);
    ASSERT_EQ(phases(f[2]), std::vector<PointerPhase>{PointerPhase::Ended});
    EXPECT_EQ(f[2].pointers[0].position, Vec2(12, 34));

    Input input;
    input.setFrame(f[1]);
    // A touch counts for anyKeyDown() but not for the keyboard-only question, and only while it
    // begins: the frame with its end gives false again.
    EXPECT_TRUE(input.anyKeyDown());
    EXPECT_FALSE(input.anyKeyboardKeyDown());
    input.setFrame(f[2]);
    EXPECT_FALSE(input.anyKeyDown());
}

TEST(ScriptedInput, DragMovesAlongTheLineAndEndsAtItsEndPoint) {
    // Stepped by hand instead of through run(), so that done() can be asked between the frames.
    ScriptedInput input(parseInputScript("0 drag 0 0 100 -50 1", "test.txt"));
    MapLocator ui;
    // The position follows the time that has passed: after 0.5 of 1 s the finger is halfway, at
    // (50, -25). The frame at 1 s gives the end itself, with no separate move before it.
    const Vec2 expected[] = {{0, 0}, {25, -12.5f}, {50, -25}, {75, -37.5f}, {100, -50}};
    const PointerPhase phase[] = {PointerPhase::Began, PointerPhase::Moved, PointerPhase::Moved,
                                  PointerPhase::Moved, PointerPhase::Ended};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(input.done());
        auto f = input.next(i * 0.25, 0.25, ui);
        ASSERT_EQ(f.pointers.size(), 1u);
        EXPECT_EQ(f.pointers[0].phase, phase[i]);
        EXPECT_EQ(f.pointers[0].position, expected[i]);
    }
    EXPECT_TRUE(input.done());
    // A finished script can still be stepped and just gives empty frames.
    EXPECT_TRUE(input.next(1.25, 0.25, ui).pointers.empty());
}

TEST(ScriptedInput, DragShorterThanAFrameEndsTheFrameAfterItBegan) {
    // The drag is over 0.01 s after it starts, well inside the first frame of 1/30 s. Its end
    // waits for the next frame, so began and ended are not squeezed into one, and no move comes
    // between them.
    auto f = run("0 drag 1 2 3 4 0.01", 1.0 / 30, 3);
    EXPECT_EQ(phases(f[0]), std::vector<PointerPhase>{PointerPhase::Began});
    ASSERT_EQ(phases(f[1]), std::vector<PointerPhase>{PointerPhase::Ended});
    EXPECT_EQ(f[1].pointers[0].position, Vec2(3, 4));
    EXPECT_TRUE(f[2].pointers.empty());
}

TEST(ScriptedInput, ClickAndHoldPressTheElementAndReportItByPath) {
    MapLocator ui;
    ui.points["Canvas/TopBar/PauseButton"] = {100, 200};
    ui.points["Fire Button"] = {5, 6};
    // In steps of 0.25 s the click covers frames 0 and 1. The hold starts in frame 4 and lasts 0.5
    // s, so it ends in frame 6.
    auto f = run("0 click Canvas/TopBar/PauseButton\n1 hold \"Fire Button\" 0.5\n", 0.25, 8, ui);

    ASSERT_EQ(phases(f[0]), std::vector<PointerPhase>{PointerPhase::Began});
    EXPECT_EQ(f[0].pointers[0].position, Vec2(100, 200));
    // The press is reported twice over, as a pointer at the element's point and as its path with a
    // down flag. The path comes through just as the script wrote it.
    ASSERT_EQ(f[0].uiPresses.size(), 1u);
    EXPECT_EQ(f[0].uiPresses[0].path, "Canvas/TopBar/PauseButton");
    EXPECT_TRUE(f[0].uiPresses[0].down);
    ASSERT_EQ(phases(f[1]), std::vector<PointerPhase>{PointerPhase::Ended});
    EXPECT_EQ(f[1].pointers[0].position, Vec2(100, 200));
    ASSERT_EQ(f[1].uiPresses.size(), 1u);
    EXPECT_FALSE(f[1].uiPresses[0].down);

    std::vector<std::vector<PointerPhase>> hold;
    // Frame 7 is included to show that nothing follows the end of the hold.
    for (int i = 4; i < 8; ++i) hold.push_back(phases(f[i]));
    EXPECT_EQ(hold, (std::vector<std::vector<PointerPhase>>{
                        {PointerPhase::Began}, {PointerPhase::Stationary}, {PointerPhase::Ended}, {}}));
    EXPECT_EQ(f[6].pointers[0].position, Vec2(5, 6));
    ASSERT_EQ(f[6].uiPresses.size(), 1u);
    EXPECT_EQ(f[6].uiPresses[0].path, "Fire Button");
    EXPECT_FALSE(f[6].uiPresses[0].down);
    // While the button is merely held only the pointer goes on; the path is reported when the
    // press starts and when it ends.
    EXPECT_TRUE(f[5].uiPresses.empty());
}

TEST(ScriptedInput, UnknownPathIsLoggedOnceAndDropped) {
    // Set up before the script is stepped, so the warning from the frame at 1 s is caught.
    LogCapture capture;
    MapLocator ui;
    ScriptedInput input(parseInputScript("0 quit\n1 hold Canvas/Missing 1\n", "test.txt"));
    int frames = 0;
    // Runs to 3 s, past the point where the hold would have ended at 2 s. A lookup retried in each
    // frame, or an up sent for a press that never began, would show.
    for (double t = 0; t < 3; t += 0.25, ++frames) {
        auto f = input.next(t, 0.25, ui);
        EXPECT_TRUE(f.pointers.empty());
        EXPECT_TRUE(f.uiPresses.empty());
        // Quit is requested in the frame of its event and not again, and the steps after it still
        // work.
        EXPECT_EQ(f.quitRequested, frames == 0);
    }
    EXPECT_TRUE(input.done());
    int mentions = 0;
    // The comparison gives 0 or 1, so this counts the log lines that name the path.
    for (const auto& l : capture.lines()) mentions += l.find("Canvas/Missing") != std::string::npos;
    EXPECT_EQ(mentions, 1);
    // The warning names the script line, so the bad path can be found in a long file.
    EXPECT_TRUE(capture.contains("line 2"));
}

TEST(ScriptedInput, DoneOnlyAfterTheLastUpIsDelivered) {
    ScriptedInput input(parseInputScript("0.5 key a", "test.txt"));
    MapLocator ui;
    input.next(0, 0.5, ui);
    EXPECT_FALSE(input.done());
    input.next(0.5, 0.5, ui);
    EXPECT_FALSE(input.done()); // the up is still to come
    input.next(1, 0.5, ui);
    EXPECT_TRUE(input.done());
    // With no events there is nothing to wait for, so it is done before next() is ever called.
    EXPECT_TRUE(ScriptedInput(std::vector<ScriptEvent>{}).done());
}

TEST(ScriptedInput, RecordedVerbsGiveTheFrameAsItWas) {
    ScriptedInput input(parseInputScript("0 pref cash 3\n"
                                         "0 dt 0.02\n0 screen 800 600\n"
                                         "0.02 pointer 3 moved 1 2\n0.02 pointer 0 stationary 4 5\n"
                                         "0.02 wheel 1.5\n0.02 wheel -0.5\n0.02 ui Canvas/Fire down\n"
                                         "0.04 suspend\n0.04 timescale 0.5\n0.04 pref cash 9\n0.04 watch\n"
                                         "0.06 resume\n0.06 stop\n",
                                         "rec.txt"));
    const MapLocator ui;
    // The caller offers 0.1 as its frame time, but the script's own 0.02 is what control()
    // reports.
    FrameInput f = input.next(0, 0.1, ui);
    EXPECT_EQ(input.control().dt, 0.02);
    EXPECT_EQ(input.control().screen, (Vec2{800, 600}));
    EXPECT_TRUE(input.control().edits.empty()); // the start preference is not replayed as an edit

    f = input.next(0.02, 0.02, ui);
    ASSERT_EQ(f.pointers.size(), 2u);
    EXPECT_EQ(f.pointers[0].fingerId, 3);
    EXPECT_EQ(f.pointers[0].phase, PointerPhase::Moved);
    EXPECT_EQ(f.pointers[1].position, (Vec2{4, 5}));
    // Wheel lines in the same frame add up: 1.5 - 0.5 = 1.
    EXPECT_FLOAT_EQ(f.wheel, 1.0f);
    ASSERT_EQ(f.uiPresses.size(), 1u);
    EXPECT_TRUE(f.uiPresses[0].down);
    EXPECT_EQ(input.control().dt, 0.02); // a frame time holds until the next
    // Unlike the frame time, a screen size is reported only in the frame where it is set.
    EXPECT_FALSE(input.control().screen);

    f = input.next(0.04, 0.02, ui);
    EXPECT_TRUE(f.pointers.empty()); // raw pointer events have no later end of their own
    EXPECT_EQ(input.control().suspend, true);
    EXPECT_TRUE(input.control().watch);
    // Both edits fall in this frame and keep the order of their lines. The preference is an edit
    // here because its time is not 0.
    ASSERT_EQ(input.control().edits.size(), 2u);
    EXPECT_EQ(input.control().edits[0].kind, ScriptEdit::Kind::TimeScale);
    EXPECT_EQ(input.control().edits[0].amount, 0.5);
    EXPECT_EQ(input.control().edits[1].kind, ScriptEdit::Kind::Pref);
    EXPECT_EQ(input.control().edits[1].prefValue, 9);
    EXPECT_FALSE(input.control().stop);

    input.next(0.06, 0.02, ui);
    // Resume gives false, which is different from the empty value of a frame where nothing
    // changes.
    EXPECT_EQ(input.control().suspend, false);
    EXPECT_TRUE(input.control().stop);
    EXPECT_TRUE(input.hasStop());
    // The mark was delivered a frame ago and this still answers true: it tells whether the script
    // has a mark at all, not whether the current frame does.
    EXPECT_TRUE(input.hasWatchMark());
}

TEST(InputKeys, NamesRoundTripAndAliases) {
    for (int i = 1; i < int(Key::Count); ++i)
        EXPECT_EQ(keyFromName(keyName(Key(i))), Key(i)) << keyName(Key(i));
    EXPECT_EQ(keyFromName("plus"), Key::Plus);
    EXPECT_EQ(keyFromName("minus"), Key::Minus);
    EXPECT_EQ(keyFromName("f1"), Key::F1);
    for (const char* bad : {"", "unknown", "Escape", "f2", "space "})
        EXPECT_EQ(keyFromName(bad), Key::Unknown);
}
