#include "engine/input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/prefs/KeyRule.h"
#include "engine/scene/Assets.h"

namespace engine {
namespace {

// Frame start times are sums of frame lengths; this absorbs their rounding.
constexpr double kTolerance = 1e-9;
// Long tokens are cut short in messages so one bad line cannot flood the log.
constexpr std::size_t kMaxQuotedBytes = 40;

bool isSeparator(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A token is empty (raw.empty()) at the end of the line or where a comment starts.
struct Token {
    // Both views point into the script text, so a token must not outlive it. Emptiness of raw, not
    // of text, marks the end: `""` has an empty text but a raw of two bytes.
    std::string_view raw;  // as written, quotes included
    std::string_view text; // quotes removed
    int column = 0;        // 1-based
    bool atEnd() const { return raw.empty(); }
};

// Makes script bytes printable for a message: a quote or backslash gets a backslash, and bytes
// outside printable ASCII become hex, so a tab reads \x09. The limit counts input bytes, so the
// result can be longer than 40 characters.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size() && i < kMaxQuotedBytes; ++i) {
        // Unsigned first: where char is signed, a byte such as 0xe9 would be negative and print as
        // ffffffe9.
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            // Backslash, x, two hex digits and the terminating zero.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (s.size() > kMaxQuotedBytes) out += "...";
    out += '"';
    return out;
}

// The one place that throws InputScriptError. Being noreturn, it lets the take functions end on a
// failure without a return value.
[[noreturn]] void fail(std::string_view file, int line, int column, std::string_view expected,
                       std::string_view got) {
    std::string msg;
    msg.append(file).append(":").append(std::to_string(line)).append(":").append(std::to_string(column));
    msg.append(": expected ").append(expected).append(", got ").append(got);
    throw InputScriptError(std::move(msg), line, column);
}

// Decimal without exponent: sign? (digits ('.' digits*)? | '.' digits). Anything else,
// including "nan", "inf" and values too large for a double, is nullopt.
std::optional<double> parseDecimal(std::string_view s, bool allowSign) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        // Where signs are not allowed, even "+1" and "-0" are refused.
        if (!allowSign) return std::nullopt;
        negative = s[0] == '-';
        // from_chars takes a minus but no plus, so the sign is cut off here and put back at the
        // end. A second sign, as in "--5", then fails the digit scan.
        s.remove_prefix(1);
    }
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    // Needed below: from_chars reports too large and too small with the same error code.
    bool nonZeroInt = false;
    for (; i < s.size() && isDigit(s[i]); ++i, ++intDigits) nonZeroInt |= s[i] != '0';
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i) ++fracDigits;
    // The whole token must fit the pattern and hold at least one digit: "5." and ".5" pass; ".",
    // "1e3" and "5x" do not.
    if (i != s.size() || intDigits + fracDigits == 0) return std::nullopt;

    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range) {
        // A value with a nonzero integer part can only have overflowed. One like 0.000...1 with
        // 400 zeros underflowed and counts as 0.
        if (nonZeroInt) return std::nullopt; // too large
        v = 0;                               // too small to tell from zero
    } else if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

// Reads the tokens of one line in order; each failure names the token it stopped at.
class LineReader {
public:
    // Keeps views, not copies: the file name and the line must outlive the reader.
    LineReader(std::string_view file, std::string_view line, int lineNo)
        : file_(file), line_(line), lineNo_(lineNo) {}

    int lineNo() const { return lineNo_; }

    // A plain token: everything up to a separator or `#`.
    Token take() {
        skipSeparators();
        // pos_ stays put at the end, so further calls keep returning the end token. A missing
        // argument is therefore reported by the function that wanted it, at the right column.
        if (atEndOrComment()) return endToken();
        std::size_t start = pos_;
        while (pos_ < line_.size() && !isSeparator(line_[pos_]) && line_[pos_] != '#') ++pos_;
        auto raw = line_.substr(start, pos_ - start);
        return {raw, raw, int(start) + 1};
    }

    // Like take(), but a token that opens with a double quote runs to the closing one.
    Token takePath() {
        skipSeparators();
        // Only a quote at the start of the token counts; in `a"b` it is an ordinary character.
        if (atEndOrComment() || line_[pos_] != '"') return take();
        std::size_t start = pos_;
        // There are no escapes: the next double quote closes the token, and separators or `#`
        // before it belong to the text.
        std::size_t close = line_.find('"', start + 1);
        if (close == std::string_view::npos)
            fail(file_, lineNo_, int(line_.size()) + 1, "a closing quote", "end of line");
        pos_ = close + 1;
        // `"a"b` is refused rather than read as two tokens. The extra take() only fetches `b` so
        // that the message can name it and its column.
        if (pos_ < line_.size() && !isSeparator(line_[pos_]) && line_[pos_] != '#') {
            Token after = take();
            failAt(after, "a space after the closing quote");
        }
        return {line_.substr(start, pos_ - start), line_.substr(start + 1, close - start - 1),
                int(start) + 1};
    }

    [[noreturn]] void failAt(const Token& t, std::string_view expected) const {
        fail(file_, lineNo_, t.column, expected, t.atEnd() ? std::string("end of line") : quoted(t.raw));
    }

    // Catches surplus arguments. A trailing comment passes, since take() returns the end token at
    // `#`.
    void expectEnd() {
        Token t = take();
        if (!t.atEnd()) failAt(t, "end of line");
    }

private:
    void skipSeparators() {
        while (pos_ < line_.size() && isSeparator(line_[pos_])) ++pos_;
    }
    bool atEndOrComment() const { return pos_ >= line_.size() || line_[pos_] == '#'; }
    Token endToken() const { return {{}, {}, int(pos_) + 1}; }

    std::string_view file_;
    std::string_view line_;
    int lineNo_;
    // Offset of the next unread byte; it never moves back.
    std::size_t pos_ = 0;
};

double takeDuration(LineReader& r, double start) {
    Token t = r.take();
    auto v = parseDecimal(t.text, false);
    if (!v) r.failAt(t, "a non-negative duration in seconds");
    if (start + *v > kMaxScriptSeconds) r.failAt(t, "a shorter duration");
    return *v;
}

float takeCoordinate(LineReader& r) {
    Token t = r.take();
    auto v = parseDecimal(t.text, true);
    // Beyond float range the conversion below would be undefined.
    if (!v || std::fabs(*v) > double(FLT_MAX)) r.failAt(t, "a coordinate in pixels");
    return float(*v);
}

// Each call consumes a token, so x has to be read before y.
Vec2 takePoint(LineReader& r) {
    float x = takeCoordinate(r);
    float y = takeCoordinate(r);
    return {x, y};
}

Key takeKey(LineReader& r) {
    Token t = r.take();
    Key k = keyFromName(t.text);
    if (k == Key::Unknown) r.failAt(t, "a key name");
    return k;
}

// Tests text rather than raw, so `""` is refused as well as a missing path. Returns a copy because
// events outlive the script text.
std::string takePath(LineReader& r) {
    Token t = r.takePath();
    if (t.text.empty()) r.failAt(t, "a scene path");
    return std::string(t.text);
}

struct VerbName {
    std::string_view name;
    ScriptVerb verb;
};
constexpr VerbName kVerbs[] = {
    {"key", ScriptVerb::Key},         {"press", ScriptVerb::Press},
    {"release", ScriptVerb::Release}, {"tap", ScriptVerb::Tap},
    {"drag", ScriptVerb::Drag},       {"click", ScriptVerb::Click},
    {"hold", ScriptVerb::Hold},       {"quit", ScriptVerb::Quit},
    {"dt", ScriptVerb::Dt},           {"pointer", ScriptVerb::Pointer},
    {"wheel", ScriptVerb::Wheel},     {"ui", ScriptVerb::Ui},
    {"screen", ScriptVerb::Screen},   {"suspend", ScriptVerb::Suspend},
    {"resume", ScriptVerb::Resume},   {"timescale", ScriptVerb::TimeScale},
    {"set", ScriptVerb::Set},         {"pref", ScriptVerb::Pref},
    {"watch", ScriptVerb::Watch},     {"stop", ScriptVerb::Stop},
    {"scene", ScriptVerb::Scene},     {"seed", ScriptVerb::Seed},
    {"dump", ScriptVerb::Dump},       {"share", ScriptVerb::Share},
};

ScriptVerb takeVerb(LineReader& r) {
    Token t = r.take();
    for (const auto& v : kVerbs)
        if (t.text == v.name) return v.verb;
    r.failAt(
        t, "a verb (key, press, release, tap, drag, click, hold, dump, quit, or one of a recorded session)");
}

// In the order of PointerPhase: takePhase() casts the index to a phase and scriptPhaseName() casts
// it back, so reordering either one changes what scripts mean.
constexpr std::string_view kPhaseNames[] = {"began", "moved", "stationary", "ended", "cancelled"};

PointerPhase takePhase(LineReader& r) {
    Token t = r.take();
    for (std::size_t i = 0; i < std::size(kPhaseNames); ++i)
        if (t.text == kPhaseNames[i]) return PointerPhase(i);
    r.failAt(t, "a pointer phase (began, moved, stationary, ended or cancelled)");
}

template <class T> T takeWhole(LineReader& r, T low, T high, std::string_view what) {
    Token t = r.take();
    T v{};
    auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (t.atEnd() || ec != std::errc() || ptr != t.text.data() + t.text.size() || v < low || v > high)
        r.failAt(t, what);
    return v;
}

// Both bounds are included. parseDecimal() never yields nan, so the two comparisons are enough.
double takeNumber(LineReader& r, bool allowSign, double low, double high, std::string_view what) {
    Token t = r.take();
    auto v = parseDecimal(t.text, allowSign);
    if (!v || *v < low || *v > high) r.failAt(t, what);
    return *v;
}

// Reads a plain token: a name cannot hold spaces or `#`, and quotes around it would stay part of
// it.
std::string takeName(LineReader& r, std::string_view what) {
    Token t = r.take();
    if (t.atEnd()) r.failAt(t, what);
    return std::string(t.text);
}

double timeOf(LineReader& r, const Token& t) {
    auto v = parseDecimal(t.text, false);
    if (!v) r.failAt(t, "a non-negative time in seconds");
    if (*v > kMaxScriptSeconds) r.failAt(t, "a time of at most 1000000 seconds");
    return *v;
}

std::string takeDumpFile(LineReader& r) {
    // A shared replay must not write outside the folder it sits in.
    Token t = r.takePath();
    if (!Assets::safeName(t.text)) r.failAt(t, "a file name beside the script (relative, no . or .. steps)");
    return std::string(t.text);
}

bool takeDownOrUp(LineReader& r) {
    Token t = r.take();
    if (t.text != "down" && t.text != "up") r.failAt(t, "down or up");
    return t.text == "down";
}

void takeFieldSetting(LineReader& r, ScriptEvent& e) {
    e.path = takePath(r);
    e.type = takeName(r, "a component type");
    e.field = takeName(r, "a field name");
    Token v = r.takePath();
    if (v.atEnd()) r.failAt(v, "a value");
    e.value = std::string(v.text);
}

void takePreference(LineReader& r, ScriptEvent& e) {
    Token key = r.takePath();
    if (key.text.empty()) r.failAt(key, "a preference key");
    if (auto why = prefKeyProblem(key.text); !why.empty()) r.failAt(key, "a preference key (" + why + ")");
    e.path = std::string(key.text);
    e.prefValue = takeWhole<std::int32_t>(r, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max(), "a 32-bit integer");
}

ScriptEvent parseLine(LineReader& r) {
    ScriptEvent e;
    e.line = r.lineNo();
    Token timeToken = r.take();
    e.time = timeOf(r, timeToken);
    e.verb = takeVerb(r);
    switch (e.verb) {
    case ScriptVerb::Key:
    case ScriptVerb::Press:
    case ScriptVerb::Release:
        e.key = takeKey(r);
        break;
    case ScriptVerb::Tap:
        e.a = takePoint(r);
        break;
    case ScriptVerb::Drag:
        e.a = takePoint(r);
        e.b = takePoint(r);
        e.duration = takeDuration(r, e.time);
        break;
    case ScriptVerb::Click:
        e.path = takePath(r);
        break;
    case ScriptVerb::Dump:
        e.path = takeDumpFile(r);
        break;
    case ScriptVerb::Hold:
        e.path = takePath(r);
        e.duration = takeDuration(r, e.time);
        break;
    case ScriptVerb::Quit:
    case ScriptVerb::Suspend:
    case ScriptVerb::Resume:
    case ScriptVerb::Watch:
    case ScriptVerb::Stop:
    case ScriptVerb::Share:
        break;
    case ScriptVerb::Dt:
        e.amount = takeNumber(r, false, kMinScriptDt, kMaxScriptDt, "a frame time in seconds (0.0001 to 1)");
        break;
    case ScriptVerb::Pointer:
        e.finger = takeWhole<int>(r, 0, 1000, "a pointer id (0 to 1000)");
        e.phase = takePhase(r);
        e.a = takePoint(r);
        break;
    case ScriptVerb::Wheel:
        e.amount = takeNumber(r, true, -1e6, 1e6, "wheel steps");
        break;
    case ScriptVerb::Ui:
        e.path = takePath(r);
        e.down = takeDownOrUp(r);
        break;
    case ScriptVerb::Screen:
        e.a.x = float(takeNumber(r, false, 1, kMaxScriptScreen, "a screen width in pixels (1 to 16384)"));
        e.a.y = float(takeNumber(r, false, 1, kMaxScriptScreen, "a screen height in pixels (1 to 16384)"));
        break;
    case ScriptVerb::TimeScale:
        e.amount = takeNumber(r, false, 0, 1000, "a time scale (0 to 1000)");
        break;
    case ScriptVerb::Set:
        takeFieldSetting(r, e);
        break;
    case ScriptVerb::Pref:
        takePreference(r, e);
        break;
    case ScriptVerb::Scene:
    case ScriptVerb::Seed:
        // The start of the run: nothing ran before it to have a time.
        if (e.time != 0) r.failAt(timeToken, "time 0 for the start of the run");
        if (e.verb == ScriptVerb::Scene)
            e.path = takeName(r, "a scene name");
        else
            e.seed =
                takeWhole<std::uint64_t>(r, 0, std::numeric_limits<std::uint64_t>::max(), "a whole number");
        break;
    }
    r.expectEnd();
    return e;
}

// Such lines are skipped before a LineReader is made; parseLine() would fail on them for want of a
// time.
bool blankOrComment(std::string_view line) {
    for (char c : line) {
        if (c == '#') return true;
        if (!isSeparator(c)) return false;
    }
    return true;
}

// Must be stable: with "1 press" and "1 release" of the same key, swapping the two would leave the
// key held.
void sortByTime(std::vector<ScriptEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& x, const ScriptEvent& y) { return x.time < y.time; });
}

} // namespace

std::vector<ScriptEvent> parseInputScript(std::string_view text, std::string_view fileName) {
    std::vector<ScriptEvent> events;
    std::size_t dumps = 0;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (lineNo == std::numeric_limits<int>::max()) fail(fileName, lineNo, 1, "fewer lines", "more");
        ++lineNo;
        if (line.size() > kMaxScriptLineBytes)
            fail(fileName, lineNo, int(kMaxScriptLineBytes) + 1,
                 "at most " + std::to_string(kMaxScriptLineBytes) + " bytes on a line", "more");
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1); // scripts saved with CRLF
        if (blankOrComment(line)) continue;
        LineReader reader(fileName, line, lineNo);
        if (events.size() == kMaxScriptEvents) {
            Token first = reader.take();
            fail(fileName, lineNo, first.column, "at most " + std::to_string(kMaxScriptEvents) + " events",
                 "more");
        }
        events.push_back(parseLine(reader));
        if (events.back().verb == ScriptVerb::Dump && ++dumps > kMaxScriptDumps)
            fail(fileName, lineNo, int(line.find_first_not_of(" \t")) + 1,
                 "at most " + std::to_string(kMaxScriptDumps) + " dump lines", "more");
    }
    sortByTime(events);
    return events;
}

// Sorts again because callers may pass events from elsewhere: next() stops at the first event that
// is not yet due, so a late one out of place would hold back those behind it. A list already in
// order is unchanged.
ScriptedInput::ScriptedInput(std::vector<ScriptEvent> events) : events_(std::move(events)) {
    sortByTime(events_);
}

bool ScriptedInput::hasWatchMark() const {
    return std::any_of(events_.begin(), events_.end(),
                       [](const ScriptEvent& e) { return e.verb == ScriptVerb::Watch; });
}

bool ScriptedInput::hasStop() const {
    return std::any_of(events_.begin(), events_.end(),
                       [](const ScriptEvent& e) { return e.verb == ScriptVerb::Stop; });
}

ScriptStart scriptStart(const std::vector<ScriptEvent>& events) {
    ScriptStart s;
    for (const ScriptEvent& e : events) {
        if (e.verb == ScriptVerb::Scene) {
            s.replay = true;
            s.scene = e.path;
        } else if (e.verb == ScriptVerb::Seed) {
            s.seed = e.seed;
        } else if (e.verb == ScriptVerb::Pref) {
            s.ownPrefs = true;
            if (e.time == 0) s.prefs.emplace_back(e.path, e.prefValue);
        }
    }
    s.ownPrefs = s.ownPrefs || s.replay;
    return s;
}

std::string formatScriptNumber(double v) {
    // Shortest fixed notation that reads back to the same double: a replay sums the same
    // frame times to the same frame start times as the recorded run.
    char buf[400];
    // Fixed notation because parseDecimal() refuses exponents. The buffer fits any finite double:
    // the largest has 309 digits, and the tiniest need under 330 characters.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    return std::string(buf, ptr);
}

std::string_view scriptPhaseName(PointerPhase phase) {
    auto i = std::size_t(phase);
    // A value outside the table is written as "began" instead of reading past the array.
    return i < std::size(kPhaseNames) ? kPhaseNames[i] : kPhaseNames[0];
}

std::string quoteScriptPath(std::string_view path) {
    // An empty path becomes `""`; written as nothing, it would let the next argument slide into
    // its place.
    const bool plain = !path.empty() && path.find_first_of(" \t#\"") == std::string_view::npos;
    return plain ? std::string(path) : "\"" + std::string(path) + "\"";
}

void ScriptedInput::pressKey(Key k, FrameInput& out) {
    auto i = std::size_t(k);
    // The range test has to come first, since held_ has only Key::Count entries.
    if (i >= std::size_t(Key::Count) || held_[i]) return;
    held_[i] = true;
    out.keysDown.push_back(k);
}

// A key may be asked to go up twice, by a `release` line and by the end of a `key` line; the first
// call reports it and the second finds it free.
void ScriptedInput::releaseKey(Key k, FrameInput& out) {
    auto i = std::size_t(k);
    if (i >= std::size_t(Key::Count) || !held_[i]) return;
    held_[i] = false;
    out.keysUp.push_back(k);
}

bool ScriptedInput::actAtOnce(const ScriptEvent& e, FrameInput& out) {
    switch (e.verb) {
    case ScriptVerb::Press:
        pressKey(e.key, out);
        return true;
    case ScriptVerb::Release:
        releaseKey(e.key, out);
        return true;
    case ScriptVerb::Quit:
        out.quitRequested = true;
        return true;
    case ScriptVerb::Dt:
        control_.dt = e.amount;
        return true;
    case ScriptVerb::Pointer:
        out.pointers.push_back({e.finger, e.phase, e.a});
        return true;
    case ScriptVerb::Wheel:
        out.wheel += float(e.amount);
        return true;
    case ScriptVerb::Ui:
        out.uiPresses.push_back({e.path, e.down});
        return true;
    case ScriptVerb::Screen:
        control_.screen = e.a;
        return true;
    case ScriptVerb::Suspend:
        control_.suspend = true;
        return true;
    case ScriptVerb::Resume:
        control_.suspend = false;
        return true;
    case ScriptVerb::Watch:
        control_.watch = true;
        return true;
    case ScriptVerb::Stop:
        control_.stop = true;
        return true;
    case ScriptVerb::Share:
        control_.share = true;
        return true;
    case ScriptVerb::Dump:
        control_.dumps.push_back(e.path);
        return true;
    case ScriptVerb::TimeScale:
        control_.edits.push_back({ScriptEdit::Kind::TimeScale, e.amount, {}, {}, {}, {}, 0});
        return true;
    case ScriptVerb::Set:
        control_.edits.push_back({ScriptEdit::Kind::Field, 0, e.path, e.type, e.field, e.value, 0});
        return true;
    case ScriptVerb::Pref:
        // At time 0 it is the start of the run, which the runner sets up before the scene loads.
        if (e.time > 0)
            control_.edits.push_back({ScriptEdit::Kind::Pref, 0, e.path, {}, {}, {}, e.prefValue});
        return true;
    case ScriptVerb::Scene:
    case ScriptVerb::Seed:
        return true;
    case ScriptVerb::Key:
    case ScriptVerb::Tap:
    case ScriptVerb::Drag:
    case ScriptVerb::Click:
    case ScriptVerb::Hold:
        return false;
    }
    return false;
}

void ScriptedInput::begin(const ScriptEvent& e, FrameInput& out, const UiLocator& ui) {
    Active a;
    a.start = e.time;
    a.end = e.time + e.duration;
    if (actAtOnce(e, out)) return;
    switch (e.verb) {
    case ScriptVerb::Key:
        pressKey(e.key, out);
        a.kind = Active::Kind::KeyUp;
        a.key = e.key;
        a.end = e.time;
        break;
    case ScriptVerb::Tap:
    case ScriptVerb::Drag:
        a.kind = Active::Kind::Pointer;
        a.from = e.a;
        a.to = e.verb == ScriptVerb::Drag ? e.b : e.a;
        a.moves = e.verb == ScriptVerb::Drag;
        if (!a.moves) a.end = e.time;
        out.pointers.push_back({0, PointerPhase::Began, a.from});
        break;
    case ScriptVerb::Click:
    case ScriptVerb::Hold: {
        auto point = ui.screenPointOf(e.path);
        if (!point) {
            log::warning("input script line " + std::to_string(e.line) + ": no UI element at " +
                         quoted(e.path) + ", " + (e.verb == ScriptVerb::Click ? "click" : "hold") +
                         " dropped");
            return;
        }
        a.kind = Active::Kind::Pointer;
        a.from = a.to = *point;
        a.path = e.path;
        a.uiPress = true;
        if (e.verb == ScriptVerb::Click) a.end = e.time;
        out.pointers.push_back({0, PointerPhase::Began, a.from});
        out.uiPresses.push_back({e.path, true});
        break;
    }
    default:
        return;
    }
    active_.push_back(std::move(a));
}

FrameInput ScriptedInput::next(double realTimeAtFrameStart, double /*frameDt*/, const UiLocator& ui) {
    const double t = realTimeAtFrameStart;
    FrameInput out;
    control_.screen.reset();
    control_.suspend.reset();
    control_.edits.clear();
    control_.dumps.clear();
    control_.watch = control_.stop = control_.share = false;

    // What began in earlier frames ends or moves first, so a release the script placed
    // before a new press of the same key reads in that order.
    std::size_t kept = 0;
    for (auto& a : active_) {
        bool ends = t >= a.end - kTolerance;
        if (a.kind == Active::Kind::KeyUp) {
            if (ends) {
                releaseKey(a.key, out);
                continue;
            }
        } else if (ends) {
            out.pointers.push_back({0, PointerPhase::Ended, a.to});
            if (a.uiPress) out.uiPresses.push_back({std::move(a.path), false});
            continue;
        } else if (a.moves) {
            // In double: the difference of two far-apart floats can overflow a float.
            double f = a.end > a.start ? std::clamp((t - a.start) / (a.end - a.start), 0.0, 1.0) : 1.0;
            Vec2 p{float(a.from.x + (double(a.to.x) - a.from.x) * f),
                   float(a.from.y + (double(a.to.y) - a.from.y) * f)};
            out.pointers.push_back({0, PointerPhase::Moved, p});
        } else {
            out.pointers.push_back({0, PointerPhase::Stationary, a.from});
        }
        if (&active_[kept] != &a) active_[kept] = std::move(a);
        ++kept;
    }
    active_.resize(kept);

    while (next_ < events_.size() && events_[next_].time <= t + kTolerance) begin(events_[next_++], out, ui);

    for (std::size_t i = 0; i < std::size_t(Key::Count); ++i)
        if (held_[i]) out.keysHeld.push_back(Key(i));
    return out;
}

} // namespace engine
