#include "engine/input/MissionRecording.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/input/ReplayBytes.h"
#include "engine/prefs/KeyRule.h"

namespace engine {
namespace {

using replaybytes::unzigzag;
using replaybytes::zigzag;

// One byte names what follows. A frame is either a run (frames with nothing but the frame
// time and screen of the one before) or its changes and events ended by Frame.
enum Op : std::uint8_t {
    kRun = 1, // varint: that many frames
    kDt,      // double
    kScreen,  // two floats
    kSafe,    // four floats: left, top, right, bottom
    kReserved,
    kSuspend,
    kResume,
    kHeld, // varint: the held keys, one bit each
    kKeyDown,
    kKeyUp,     // a key's number
    kPointer,   // varint finger, phase, x, y
    kWheel,     // float
    kUi,        // string, down
    kQuit,      //
    kTimeScale, // double
    kPref,      // string, varint (zigzag)
    kField,     // path, type, field, value
    kFrame,     // the frame with the changes and events since the last one runs
    kDtGrid,    // a byte k: the frame time is k / 120 s (a window's, on the host's grid)
};

// A window's frame times are whole 120ths of a second (app/Host.cpp puts them on that grid).
constexpr double kGridSteps = 120;

// k when `dt` is exactly k / 120 s for a k from 1 to 255, else 0.
int gridSteps(double dt) {
    const double k = std::round(dt * kGridSteps);
    return k >= 1 && k <= 255 && k / kGridSteps == dt ? int(k) : 0;
}

// Positions are whole pixels on most screens: a whole one is its difference from the last
// (a drag is a few bytes a frame), sixteenths keep their fraction, anything else goes whole.
enum Coordinate : std::uint8_t { kWhole, kSixteenths, kExact };

constexpr std::uint32_t heldBits(const std::vector<Key>& keys) {
    std::uint32_t bits = 0;
    for (Key k : keys)
        if (std::size_t(k) < std::size_t(Key::Count)) bits |= 1u << unsigned(k);
    return bits;
}

float coordinate(replaybytes::Reader& r, std::int64_t& last) {
    const std::uint64_t u = r.varint();
    const std::int64_t whole = last + unzigzag(u >> 2);
    if (whole > (std::int64_t(1) << 40) || whole < -(std::int64_t(1) << 40))
        throw std::runtime_error("a position is out of range");
    last = whole;
    switch (u & 3) {
    case kWhole:
        return float(whole);
    case kSixteenths:
        return float(whole) + float(r.byte() & 15) / 16;
    case kExact:
        return r.real32();
    default:
        throw std::runtime_error("a position is not one");
    }
}

SafeArea area(replaybytes::Reader& r) {
    SafeArea a;
    a.left = r.real32(), a.top = r.real32(), a.right = r.real32(), a.bottom = r.real32();
    return a;
}

// One frame read from `r`, starting from what the frame before left in `s`, `held`, `x`, `y`.
// Throws on anything a recording never holds.
void readFrame(replaybytes::Reader& r, FrameSetting& s, std::uint32_t& held, std::int64_t& x, std::int64_t& y,
               std::uint64_t& run, ReplayFrame* out) {
    if (out) {
        out->input.clear();
        out->edits.clear();
    }
    auto key = [&] {
        const std::uint8_t k = r.byte();
        if (k >= std::uint8_t(Key::Count)) throw std::runtime_error("a key in the frames is none");
        return Key(k);
    };
    while (true) {
        const std::uint8_t op = r.byte();
        switch (op) {
        case kRun:
            run = r.varint();
            if (run == 0) throw std::runtime_error("a run of no frames");
            --run;
            break;
        case kDtGrid:
        case kDt:
            s.dt = op == kDtGrid ? double(r.byte()) / kGridSteps : r.real64();
            if (!(s.dt >= kMinScriptDt && s.dt <= kMaxScriptDt))
                throw std::runtime_error("a frame time in the frames is out of range");
            continue;
        case kScreen:
            s.screen.x = r.real32(), s.screen.y = r.real32();
            if (!(s.screen.x >= 1 && s.screen.y >= 1 && s.screen.x <= kMaxScriptScreen &&
                  s.screen.y <= kMaxScriptScreen))
                throw std::runtime_error("a screen in the frames is out of range");
            continue;
        case kSafe:
            s.safeArea = area(r);
            continue;
        case kReserved:
            s.reservedArea = area(r);
            continue;
        case kSuspend:
        case kResume:
            s.suspended = op == kSuspend;
            continue;
        case kHeld:
            held = std::uint32_t(r.varint());
            if (held >> unsigned(Key::Count)) throw std::runtime_error("a held key in the frames is none");
            continue;
        case kKeyDown:
        case kKeyUp: {
            const Key k = key();
            if (out) (op == kKeyDown ? out->input.keysDown : out->input.keysUp).push_back(k);
            continue;
        }
        case kPointer: {
            const std::uint64_t finger = r.varint();
            const std::uint8_t phase = r.byte();
            if (finger > 1000 || phase > std::uint8_t(PointerPhase::Cancelled))
                throw std::runtime_error("a pointer in the frames is none");
            const float px = coordinate(r, x), py = coordinate(r, y);
            if (out) out->input.pointers.push_back({int(finger), PointerPhase(phase), {px, py}});
            continue;
        }
        case kWheel: {
            const float w = r.real32();
            if (out) out->input.wheel = w;
            continue;
        }
        case kUi: {
            std::string path = r.text(kMaxScriptLineBytes);
            const std::uint8_t down = r.byte();
            if (down > 1) throw std::runtime_error("a press in the frames is neither down nor up");
            if (out) out->input.uiPresses.push_back({std::move(path), down == 1});
            continue;
        }
        case kQuit:
            if (out) out->input.quitRequested = true;
            continue;
        case kTimeScale: {
            const double scale = r.real64();
            if (out) out->edits.push_back({.kind = ScriptEdit::Kind::TimeScale, .amount = scale});
            continue;
        }
        case kPref: {
            std::string k = r.text(kMaxScriptLineBytes);
            const std::int64_t v = unzigzag(r.varint());
            if (!prefKeyProblem(k).empty() || v < INT32_MIN || v > INT32_MAX)
                throw std::runtime_error("a preference in the frames is not one");
            if (out)
                out->edits.push_back(
                    {.kind = ScriptEdit::Kind::Pref, .path = std::move(k), .prefValue = std::int32_t(v)});
            continue;
        }
        case kField: {
            ScriptEdit e{.kind = ScriptEdit::Kind::Field};
            e.path = r.text(kMaxScriptLineBytes), e.type = r.text(kMaxScriptLineBytes),
            e.field = r.text(kMaxScriptLineBytes), e.value = r.text(kMaxScriptLineBytes);
            if (out) out->edits.push_back(std::move(e));
            continue;
        }
        case kFrame:
            break;
        default:
            throw std::runtime_error("the frames hold something that is not a frame");
        }
        break;
    }
    if (out) {
        out->setting = s;
        for (unsigned k = 0; k < unsigned(Key::Count); ++k)
            if (held & (1u << k)) out->input.keysHeld.push_back(Key(k));
    }
}

} // namespace

MissionRecording::MissionRecording() {
    bytes_.reserve(kReservedBytes);
    edits_.reserve(4096);
}

void MissionRecording::clear() {
    bytes_.clear();
    edits_.clear();
    active_ = full_ = false;
    frames_ = 0;
    seconds_ = 0;
    run_ = 0;
}

void MissionRecording::begin(ReplayStart start) {
    clear();
    start_ = std::move(start);
    last_ = {
        .dt = -1, .screen = start_.screen, .safeArea = start_.safeArea, .reservedArea = start_.reservedArea};
    held_ = 0;
    lastX_ = lastY_ = 0;
    active_ = true;
}

void MissionRecording::putCoordinate(float v, std::int64_t& last) {
    const bool finite = std::isfinite(v) && std::fabs(v) < float(1 << 30);
    const std::int64_t whole = finite ? std::int64_t(std::floor(v)) : last;
    const float fraction = v - float(whole);
    const Coordinate kind = !finite || float(whole) + fraction != v      ? kExact
                            : fraction == 0                              ? kWhole
                            : fraction * 16 == std::floor(fraction * 16) ? kSixteenths
                                                                         : kExact;
    w_.varint((zigzag(whole - last) << 2) | kind);
    last = whole;
    if (kind == kSixteenths) w_.byte(std::uint8_t(fraction * 16));
    if (kind == kExact) w_.real32(v);
}

void MissionRecording::putArea(const SafeArea& a) {
    w_.real32(a.left), w_.real32(a.top), w_.real32(a.right), w_.real32(a.bottom);
}

void MissionRecording::flushRun() {
    if (run_ == 0) return;
    w_.byte(kRun);
    w_.varint(run_);
    run_ = 0;
}

void MissionRecording::edit(const ScriptEdit& e) {
    // Written into the frame stream at the next frame.
    if (!active_ || full_) return;
    w_.to(edits_);
    switch (e.kind) {
    case ScriptEdit::Kind::TimeScale:
        w_.byte(kTimeScale), w_.real64(e.amount);
        break;
    case ScriptEdit::Kind::Pref:
        w_.byte(kPref), w_.text(e.path), w_.varint(zigzag(e.prefValue));
        break;
    case ScriptEdit::Kind::Field:
        w_.byte(kField), w_.text(e.path), w_.text(e.type), w_.text(e.field), w_.text(e.value);
        break;
    }
    w_.to(bytes_);
}

void MissionRecording::frame(const FrameSetting& s, const FrameInput& in) {
    if (!active_ || full_) return;
    seconds_ += s.dt;
    // Room for the largest frame a player makes (a few keys and fingers), checked before it is
    // written, so the reserved storage is never outgrown.
    std::size_t need = 128 + edits_.size() + in.pointers.size() * 24 + in.keysDown.size() + in.keysUp.size();
    for (const UiPress& u : in.uiPresses) need += u.path.size() + 12;
    if (seconds_ > kMaxSeconds || bytes_.size() + need > bytes_.capacity()) {
        full_ = true;
        return;
    }
    ++frames_;
    const std::uint32_t held = heldBits(in.keysHeld);
    const bool quiet = in.keysDown.empty() && in.keysUp.empty() && in.pointers.empty() &&
                       in.uiPresses.empty() && in.wheel == 0 && !in.quitRequested && edits_.empty() &&
                       held == held_;
    if (quiet && s == last_) {
        ++run_;
        return;
    }
    flushRun();
    if (s.dt != last_.dt) {
        if (const int k = gridSteps(s.dt))
            w_.byte(kDtGrid), w_.byte(std::uint8_t(k));
        else
            w_.byte(kDt), w_.real64(s.dt);
    }
    if (s.screen.x != last_.screen.x || s.screen.y != last_.screen.y)
        w_.byte(kScreen), w_.real32(s.screen.x), w_.real32(s.screen.y);
    if (s.safeArea != last_.safeArea) w_.byte(kSafe), putArea(s.safeArea);
    if (s.reservedArea != last_.reservedArea) w_.byte(kReserved), putArea(s.reservedArea);
    if (s.suspended != last_.suspended) w_.byte(s.suspended ? kSuspend : kResume);
    last_ = s;
    bytes_.insert(bytes_.end(), edits_.begin(), edits_.end());
    edits_.clear();
    if (held != held_) w_.byte(kHeld), w_.varint(held);
    held_ = held;
    for (Key k : in.keysDown)
        if (std::size_t(k) < std::size_t(Key::Count)) w_.byte(kKeyDown), w_.byte(std::uint8_t(k));
    for (Key k : in.keysUp)
        if (std::size_t(k) < std::size_t(Key::Count)) w_.byte(kKeyUp), w_.byte(std::uint8_t(k));
    for (const PointerEvent& p : in.pointers) {
        w_.byte(kPointer), w_.varint(std::uint64_t(std::max(0, p.fingerId))), w_.byte(std::uint8_t(p.phase));
        putCoordinate(p.position.x, lastX_), putCoordinate(p.position.y, lastY_);
    }
    if (in.wheel != 0) w_.byte(kWheel), w_.real32(in.wheel);
    for (const UiPress& u : in.uiPresses) w_.byte(kUi), w_.text(u.path), w_.byte(u.down ? 1 : 0);
    if (in.quitRequested) w_.byte(kQuit);
    w_.byte(kFrame);
}

std::vector<std::uint8_t> MissionRecording::frames() const {
    std::vector<std::uint8_t> out = bytes_;
    if (run_) {
        replaybytes::Writer w(out);
        w.byte(kRun);
        w.varint(run_);
    }
    return out;
}

ReplayFrames::ReplayFrames(std::span<const std::uint8_t> bytes, const ReplayStart& start)
    : bytes_(bytes.begin(), bytes.end()) {
    setting_.screen = start.screen;
    setting_.safeArea = start.safeArea;
    setting_.reservedArea = start.reservedArea;
}

std::string ReplayFrames::check(std::span<const std::uint8_t> bytes) {
    replaybytes::Reader r(bytes);
    FrameSetting s;
    std::uint32_t held = 0;
    std::int64_t x = 0, y = 0;
    std::uint64_t run = 0;
    // No recording holds more than its minutes, so no replay plays longer (a run's count is
    // any number a link can spell).
    double seconds = 0;
    try {
        if (r.more() && bytes[0] != kDt && bytes[0] != kDtGrid)
            throw std::runtime_error("the first frame has no frame time");
        while (r.more()) {
            run = 0; // the frames a run has after its first
            readFrame(r, s, held, x, y, run, nullptr);
            seconds += double(run + 1) * s.dt;
            if (seconds > MissionRecording::kMaxSeconds + 1)
                throw std::runtime_error("the frames last too long");
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

bool ReplayFrames::next(ReplayFrame& out) {
    if (run_ > 0) {
        --run_;
        out.input.clear();
        out.edits.clear();
        out.setting = setting_;
        for (unsigned k = 0; k < unsigned(Key::Count); ++k)
            if (held_ & (1u << k)) out.input.keysHeld.push_back(Key(k));
        ++frames_;
        return true;
    }
    if (at_ >= bytes_.size()) return false;
    replaybytes::Reader r(std::span<const std::uint8_t>(bytes_).subspan(at_));
    try {
        readFrame(r, setting_, held_, lastX_, lastY_, run_, &out);
    } catch (const std::exception&) {
        at_ = bytes_.size(); // check() refused such a stream before it played
        return false;
    }
    at_ += r.at();
    ++frames_;
    return true;
}

} // namespace engine
