#include "app/InputFeed.h"

#include <algorithm>
#include <filesystem>

#include "app/Outputs.h"
#include "app/SceneLocator.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/MissionRecording.h"
#include "engine/prefs/Preferences.h"

namespace app {

void applyScriptEdit(engine::Engine& e, const engine::ScriptEdit& x) {
    switch (x.kind) {
    case engine::ScriptEdit::Kind::TimeScale:
        e.clock().setScale(float(x.amount));
        return;
    case engine::ScriptEdit::Kind::Pref:
        e.prefs().setInt(x.path, x.prefValue);
        return;
    case engine::ScriptEdit::Kind::Field: {
        engine::SceneObject* o = e.world().findByPath(x.path);
        const engine::ComponentType* type = e.components().find(x.type);
        engine::Component* c = o && type ? o->getComponent(*type) : nullptr;
        std::string err =
            c ? engine::setFieldText(*c, x.field, x.value) : "no " + x.type + " at \"" + x.path + "\"";
        if (!err.empty()) engine::log::warning("replay: cannot set " + x.type + "." + x.field + ": " + err);
        return;
    }
    }
}

namespace {

// Keys held by the window or by the script, in Key order, each once.
std::vector<engine::Key> heldUnion(std::vector<engine::Key> a, const std::vector<engine::Key>& b) {
    // unique() drops only equal neighbours, so the sort must come first: {3, 1} and {1, 2} become
    // {1, 1, 2, 3}, then {1, 2, 3}.
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

void merge(engine::FrameInput& in, engine::FrameInput&& s) {
    in.keysDown.insert(in.keysDown.end(), s.keysDown.begin(), s.keysDown.end());
    in.keysUp.insert(in.keysUp.end(), s.keysUp.begin(), s.keysUp.end());
    in.keysHeld = heldUnion(std::move(in.keysHeld), s.keysHeld);
    in.pointers.insert(in.pointers.end(), s.pointers.begin(), s.pointers.end());
    // Replaced, not appended like the lists above: presses already in `in` are dropped.
    in.uiPresses = std::move(s.uiPresses);
    in.wheel += s.wheel;
    in.quitRequested = in.quitRequested || s.quitRequested;
}

} // namespace

std::string InputFeed::load(const std::string& path) {
    std::string text;
    if (auto err = engine::files::read(path, text); !err.empty()) return "input script " + err;
    folder_ = std::filesystem::path(path).parent_path().string();
    scriptId_ = engine::files::idOf(path);
    try {
        auto events = engine::parseInputScript(text, path);
        start_ = engine::scriptStart(events);
        script_.emplace(std::move(events));
    } catch (const engine::InputScriptError& e) {
        return e.what();
    }
    watching_ = !script_->hasWatchMark();
    return {};
}

bool InputFeed::next(engine::Engine& e, const SceneLocator& locator, double realTime, double& dt,
                     engine::FrameInput& in) {
    if (!script_) return true;
    engine::FrameInput s = script_->next(realTime, dt, locator);
    const auto& control = script_->control();
    if (control.stop) return false;
    if (control.dt) dt = *control.dt;
    if (control.screen) e.setScreenSize(*control.screen);
    if (control.suspend) suspend(e, *control.suspend);
    for (const auto& edit : control.edits) {
        applyScriptEdit(e, edit);
        if (recorder_) recorder_->edit(edit);
        if (mission_) mission_->edit(edit);
    }
    if (control.watch) watching_ = true;
    if (control.share) e.sharing().share({});
    for (const auto& name : control.dumps) writeScriptDump(e, name);
    merge(in, std::move(s));
    return true;
}

void InputFeed::writeScriptDump(engine::Engine& e, const std::string& name) {
    if (dumpsRefused_) return; // said once
    const std::string file = folder_.empty() ? name : folder_ + "/" + name;
    const std::string text = dumpText(e);
    if (text.size() > dumpBytesLeft_) {
        dumpsRefused_ = true;
        failures_.push_back(file + ": not written, nor any later dump: a script's dumps may write " +
                            std::to_string(dumpBytes_) + " bytes in one run");
        return;
    }
    dumpBytesLeft_ -= text.size();
    if (auto err = engine::files::writeWithin(folder_, name, text, scriptId_); !err.empty())
        failures_.push_back(err);
    else
        engine::log::info("dump: " + file);
}

void InputFeed::suspend(engine::Engine& e, bool on) {
    // As the window does when it is minimised: only what it suspended, it resumes.
    if (on && !e.suspended()) {
        e.setSuspended(true);
        suspendedByReplay_ = true;
    } else if (!on && suspendedByReplay_) {
        e.setSuspended(false);
        suspendedByReplay_ = false;
    }
    // Noted even when the engine's state did not change above.
    if (recorder_) recorder_->suspend(on);
}

} // namespace app
