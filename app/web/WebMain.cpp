// The game in a browser page: app::Host runs it as on the desktop, and the browser's animation
// frames call its frame (no blocking loop). The page (web/index.html) mounts the persistent
// storage the store lives in before main runs, saves it when a frame wrote and when the page is
// hidden, and turns the back gesture into the back key.
#include <emscripten.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/Options.h"
#include "app/Outputs.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/navigation/Navigation.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/PortraitPrompt.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

#ifndef SALVO_ASSETS_DIR
#define SALVO_ASSETS_DIR "/assets"
#endif

namespace {

std::unique_ptr<app::Host> host;
std::vector<std::pair<std::string, std::int32_t>> savedPrefs; // as of the last sync asked for
int meshesSeen = 0; // navigation meshes made or loaded as of the last frame

std::string jsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// What the page shows its tests and itself: the scene, game time, whether the game runs, the
// store's values, and where each button, slider and text is laid out (drawable pixels from the
// top-left) with what the texts say: what a player sees, never a way into the game.
std::string pageState(engine::Engine& e, const std::vector<std::pair<std::string, std::int32_t>>& prefs) {
    std::ostringstream s;
    const engine::Vec2 screen = e.screenSize();
    s << "{\"scene\":" << jsonString(e.scenes().currentName()) << ",\"time\":" << e.clock().now()
      << ",\"timeScale\":" << e.clock().scale()
      << ",\"suspended\":" << (e.suspended() ? "true" : "false")
      << ",\"portraitPrompt\":" << (e.portraitPrompt().showing() ? "true" : "false") << ",\"screen\":["
      << screen.x << "," << screen.y << "],\"prefs\":{";
    bool first = true;
    for (const auto& [key, value] : prefs) {
        s << (first ? "" : ",") << jsonString(key) << ":" << value;
        first = false;
    }
    s << "},\"elements\":{";
    std::vector<engine::UiElement> elements;
    engine::UiSystem::layout(e.world(), screen, elements);
    first = true;
    for (const engine::UiElement& el : elements) {
        const engine::SceneObject& o = *el.object;
        const engine::UiText* text = o.getComponent<engine::UiText>();
        const char* kind = o.getComponent<engine::UiButton>()   ? "button"
                           : o.getComponent<engine::UiSlider>() ? "slider"
                           : text && text->enabled()            ? "text"
                                                                : nullptr;
        if (!kind) continue;
        const engine::Rect& r = el.screen; // y up
        s << (first ? "" : ",") << jsonString(e.world().pathOf(o)) << ":{\"kind\":\"" << kind
          << "\",\"rect\":[" << r.x << "," << (screen.y - r.y - r.height) << "," << r.width << "," << r.height
          << "]";
        if (text && text->enabled()) s << ",\"text\":" << jsonString(text->text);
        if (const engine::UiSlider* slider = o.getComponent<engine::UiSlider>())
            s << ",\"value\":" << slider->value() << ",\"range\":[" << slider->minValue << ","
              << slider->maxValue << "]";
        s << "}";
        first = false;
    }
    s << "}}";
    return s.str();
}

// The saved game could not be read at start and the page has now read it: the game goes on
// with it (what this run changed was never saved, as the page told the player).
void adoptLateStore() {
    // clang-format off
    if (!EM_ASM_INT(return Module.salvoStoreFound && Module.salvoStoreFound() ? 1 : 0;)) return;
    host->engine().prefs().close(); // SQLite lets go of the page's files before they are replaced
    EM_ASM(Module.salvoStoreInstall(););
    // clang-format on
    host->reopenPreferences();
    savedPrefs = host->engine().prefs().backend().all();
}

// The tests' dump: the scene as --dump writes it, after the frame it was asked for in.
void answerDump() {
    // clang-format off
    if (!EM_ASM_INT(return Module.salvoDumpWanted && Module.salvoDumpWanted() ? 1 : 0;)) return;
    const std::string text = app::dumpText(host->engine());
    EM_ASM({ Module.salvoDumped(UTF8ToString($0), $1); }, text.c_str(), host->framesRun());
    // clang-format on
}

void frame() {
    adoptLateStore();
    const bool more = host->frame();
    engine::Engine& e = host->engine();
    auto prefs = host->engine().prefs().backend().all();
    const std::string state = pageState(e, prefs);
    // clang-format off
    EM_ASM({ Module.salvoState && Module.salvoState(UTF8ToString($0), $1); }, state.c_str(), host->framesRun());
    // clang-format on
    // A frame that wrote to the store asks the page to save it (its writes are saved once that
    // copy has completed); so does one that built a navigation mesh, now in the cache. After the
    // state above, so the page knows which values the copy holds.
    const engine::NavBuildReport& mesh = e.navigation().lastBuild();
    if (prefs != savedPrefs || (mesh.builds != meshesSeen && !mesh.fromCache)) {
        savedPrefs = prefs;
        // clang-format off
        EM_ASM(Module.salvoSync && Module.salvoSync(););
        // clang-format on
    }
    meshesSeen = mesh.builds;
    answerDump();
    if (!more) {
        // A page cannot close itself: the game stops where it is, its store synced.
        emscripten_cancel_main_loop();
        host->stop();
        // clang-format off
        EM_ASM(Module.salvoSync && Module.salvoSync(); Module.salvoStopped && Module.salvoStopped(););
        // clang-format on
    }
}

// clang-format off
// JavaScript inside EM_JS and EM_ASM, which C++ formatting would break.
// clang-format on
// clang-format off
// The page covers the whole screen (viewport-fit=cover), notch and rounded corners included.
// The insets the browser reports for them are read off a hidden probe padded by
// env(safe-area-inset-*), again only when the window's size changes (a turn of the phone):
// CSS pixels left, top, right, bottom, then the window's CSS width they were read at.
EM_JS(int, salvoSafeAreaChanged, (), {
    if (typeof document === 'undefined' || !document.body) return 0;
    let probe = Module.salvoSafeProbe;
    if (!probe) {
        probe = document.createElement('div');
        probe.style.cssText = 'position:fixed;left:0;top:0;visibility:hidden;pointer-events:none;' +
            'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) ' +
            'env(safe-area-inset-left)';
        document.body.appendChild(probe);
        Module.salvoSafeProbe = probe;
    }
    const key = innerWidth + 'x' + innerHeight;
    if (Module.salvoSafeKey === key) return 0;
    Module.salvoSafeKey = key;
    const s = getComputedStyle(probe);
    Module.salvoSafeInsets = [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map(
        function(v) { return parseFloat(v) || 0; });
    Module.salvoSafeInsets.push(innerWidth);
    return 1;
});
EM_JS(double, salvoSafeInset, (int i), { return Module.salvoSafeInsets[i]; });
// clang-format on

// The engine's safe area in drawable pixels, so no button sits under the notch.
void followSafeArea() {
    static float css[5] = {0, 0, 0, 0, 0};
    if (salvoSafeAreaChanged())
        for (int i = 0; i < 5; ++i) css[i] = float(salvoSafeInset(i));
    engine::Engine& e = host->engine();
    const float scale = css[4] > 0 ? e.screenSize().x / css[4] : 1.0f;
    e.setSafeArea(
        {.left = scale * css[0], .top = scale * css[1], .right = scale * css[2], .bottom = scale * css[3]});
}

void tick() {
    followSafeArea();
    frame();
}

} // namespace

int main() {
    app::Options opt;
    opt.assets = SALVO_ASSETS_DIR;
    host = std::make_unique<app::Host>(opt);
    if (!host->start()) return host->status();
    savedPrefs = host->engine().prefs().backend().all();
    // Main returns at once; the page keeps the game and calls a frame per animation frame.
    emscripten_set_main_loop(tick, 0, false);
    return 0;
}
