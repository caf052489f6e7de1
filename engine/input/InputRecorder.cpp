#include "engine/input/InputRecorder.h"

#include <algorithm>

#include "engine/prefs/KeyRule.h"

namespace engine {
namespace {

std::string num(double v) {
    return formatScriptNumber(v);
}
// Through double, so the float that reads back is the one recorded.
std::string num(float v) {
    return formatScriptNumber(double(v));
}

// A key a replay may set, quoted where it holds a space or "#"; "" for one it may not (a key
// written before keys were checked), which the recording leaves out.
std::string prefLine(const std::string& key, std::int32_t value) {
    if (!prefKeyProblem(key).empty() || key.find('"') != std::string::npos) return {};
    return "pref " + quoteScriptPath(key) + " " + std::to_string(value);
}

} // namespace

InputRecorder::InputRecorder(const ScriptStart& start) {
    text_ = "# a recorded session: salvo --input FILE replays it\n";
    text_ += "0 scene " + start.scene + "\n";
    text_ += "0 seed " + std::to_string(start.seed.value_or(1)) + "\n";
    for (const auto& [key, value] : start.prefs)
        if (auto line = prefLine(key, value); !line.empty()) text_ += "0 " + line + "\n";
}

void InputRecorder::line(double t, std::string_view rest) {
    text_ += num(t);
    text_ += ' ';
    text_.append(rest);
    text_ += '\n';
}

void InputRecorder::suspend(bool on) {
    pending_.push_back(on ? "suspend" : "resume");
}

void InputRecorder::edit(ScriptEdit e) {
    switch (e.kind) {
    case ScriptEdit::Kind::TimeScale:
        pending_.push_back("timescale " + num(e.amount));
        break;
    case ScriptEdit::Kind::Pref:
        if (auto line = prefLine(e.path, e.prefValue); !line.empty()) pending_.push_back(std::move(line));
        break;
    case ScriptEdit::Kind::Field:
        pending_.push_back("set " + quoteScriptPath(e.path) + " " + e.type + " " + e.field + " " +
                           quoteScriptPath(e.value));
        break;
    }
}

void InputRecorder::frame(double t, double dt, const FrameInput& in, Vec2 screen) {
    ++frames_;
    if (!dt_ || *dt_ != dt) {
        line(t, "dt " + num(dt));
        dt_ = dt;
    }
    if (!screen_ || screen_->x != screen.x || screen_->y != screen.y) {
        line(t, "screen " + num(screen.x) + " " + num(screen.y));
        screen_ = screen;
    }
    for (const std::string& p : pending_) line(t, p);
    pending_.clear();

    // The replay reports a key down or up only when its held state changes, so the lines go
    // in the order that gives the same changes: releases of keys held before, the presses,
    // then releases of keys that went down and up within this frame.
    auto release = [&](Key k) {
        held_[std::size_t(k)] = false;
        line(t, std::string("release ") + keyName(k));
    };
    std::vector<Key> later;
    for (Key k : in.keysUp) {
        if (std::size_t(k) >= std::size_t(Key::Count)) continue;
        if (held_[std::size_t(k)])
            release(k);
        else
            later.push_back(k);
    }
    for (Key k : in.keysDown) {
        if (std::size_t(k) >= std::size_t(Key::Count) || held_[std::size_t(k)]) continue;
        held_[std::size_t(k)] = true;
        line(t, std::string("press ") + keyName(k));
    }
    for (Key k : later)
        if (held_[std::size_t(k)]) release(k);

    for (const PointerEvent& p : in.pointers)
        line(t, "pointer " + std::to_string(p.fingerId) + " " + std::string(scriptPhaseName(p.phase)) + " " +
                    num(p.position.x) + " " + num(p.position.y));
    if (in.wheel != 0) line(t, "wheel " + num(in.wheel));
    for (const UiPress& u : in.uiPresses)
        line(t, "ui " + quoteScriptPath(u.path) + (u.down ? " down" : " up"));
    if (in.quitRequested) line(t, "quit");
}

std::string InputRecorder::script(double endTime, std::optional<double> watchFrom) const {
    std::string out = text_;
    // Lines are sorted by time when read, so the marks can go last.
    if (watchFrom) out += num(std::max(0.0, *watchFrom)) + " watch\n";
    out += num(endTime) + " stop\n";
    return out;
}

} // namespace engine
