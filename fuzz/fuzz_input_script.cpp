// Parses arbitrary bytes as an input script and plays what parses through a few frames.
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/prefs/KeyRule.h"
#include "engine/scene/Assets.h"

namespace {

// Knows every path of even length, so both the found and the missing branches run.
class FakeLocator : public engine::UiLocator {
public:
    std::optional<engine::Vec2> screenPointOf(std::string_view path) const override {
        if (path.size() % 2) return std::nullopt;
        return engine::Vec2{float(path.size()), 7};
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::log::setStderr(false), true);
    (void)quiet;

    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::ScriptEvent> events;
    try {
        events = engine::parseInputScript(text, "fuzz.txt");
    } catch (const engine::InputScriptError& e) {
        // A message must always point into the input.
        if (e.line() < 1 || e.column() < 1 || std::string_view(e.what()).substr(0, 9) != "fuzz.txt:")
            __builtin_trap();
        return 0;
    }
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i].time < events[i - 1].time) __builtin_trap();
    // A dump names a file beside the script, never a way out of its folder, and there are few.
    // Times and frame times stay in the command line's ranges, so the run they lead to ends;
    // a preference key is one `salvo prefs set` would take.
    std::size_t dumps = 0;
    for (const auto& e : events) {
        if (e.verb == engine::ScriptVerb::Dump &&
            (!engine::Assets::safeName(e.path) || ++dumps > engine::kMaxScriptDumps))
            __builtin_trap();
        if (e.time + e.duration > engine::kMaxScriptSeconds) __builtin_trap();
        if (e.verb == engine::ScriptVerb::Dt &&
            !(e.amount >= engine::kMinScriptDt && e.amount <= engine::kMaxScriptDt))
            __builtin_trap();
        if (e.verb == engine::ScriptVerb::Pref && !engine::prefKeyProblem(e.path).empty()) __builtin_trap();
        if (e.verb == engine::ScriptVerb::Screen &&
            (e.a.x > engine::kMaxScriptScreen || e.a.y > engine::kMaxScriptScreen))
            __builtin_trap();
    }

    engine::ScriptedInput input(std::move(events));
    FakeLocator ui;
    double t = 0;
    for (int i = 0; i < 40; ++i, t += 1.0 / 30) input.next(t, 1.0 / 30, ui);
    // Every event is due by the largest time; what it leaves behind ends one frame later.
    input.next(DBL_MAX, 0, ui);
    input.next(DBL_MAX, 0, ui);
    if (!input.done()) __builtin_trap();
    return 0;
}
