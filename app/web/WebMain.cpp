// The game in a browser page: app::Host runs it as on the desktop, and the browser's animation
// frames call its frame (no blocking loop). The page (web/index.html) mounts the persistent
// storage the store lives in before main runs, saves it when a frame wrote and when the page is
// hidden, and turns the back gesture into the back key.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Host.h"
#include "app/Options.h"
#include "app/Outputs.h"
#include "app/ReplayBand.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sharing.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"
#include "engine/navigation/Navigation.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/JsonText.h"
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

using PrefValues = std::vector<std::pair<std::string, std::int32_t>>;

engine::Value numbers(std::initializer_list<double> xs) {
    engine::Value a = engine::Value::array();
    for (double x : xs) a.push(engine::Value::number(x));
    return a;
}

// What the page shows its tests and itself: the scene, game time, whether the game runs, the
// store's values, and where each button, slider and text is laid out (drawable pixels from the
// top-left) with what the texts say: what a player sees, never a way into the game.
// The replay band is drawn over the game, not laid out with its elements: where its controls
// are (drawable pixels from the top-left, as the band lays them out) and what it says.
engine::Value bandState(engine::Engine& e, const app::ReplayBand& band) {
    using engine::Value;
    Value b = Value::object();
    const app::ReplayBand::Layout l = app::ReplayBand::layout(e);
    const auto rect = [](const engine::Rect& r) { return numbers({r.x, r.y, r.width, r.height}); };
    if (!band.notice().empty()) {
        b.set("notice", Value::string(band.notice()));
        return b;
    }
    b.set("label", Value::string(band.paused() ? "Replay paused" : app::ReplayBand::kWatching));
    b.set("paused", Value::boolean(band.paused()));
    b.set("speed", Value::integer(e.sharing().replaySpeed()));
    b.set("pause", rect(l.pause));
    b.set("speedButton", rect(l.speed));
    if (band.ended()) b.set("tryMission", rect(l.tryMission));
    return b;
}

const char* sessionName(engine::SessionKind k) {
    switch (k) {
    case engine::SessionKind::Replay:
        return "replay";
    case engine::SessionKind::Challenge:
        return "challenge";
    case engine::SessionKind::Play:
        break;
    }
    return "play";
}

std::string pageState(engine::Engine& e, const PrefValues& prefs, std::vector<engine::UiElement>& elements,
                      const app::ReplayBand* band) {
    using engine::Value;
    const engine::Vec2 screen = e.screenSize();
    Value s = Value::object();
    s.set("scene", Value::string(e.scenes().currentName()));
    s.set("session", Value::string(sessionName(e.sharing().session().kind)));
    if (band) s.set("band", bandState(e, *band));
    s.set("time", Value::number(e.clock().now()));
    s.set("timeScale", Value::number(e.clock().scale()));
    s.set("suspended", Value::boolean(e.suspended()));
    s.set("portraitPrompt", Value::boolean(e.portraitPrompt().showing()));
    s.set("screen", numbers({screen.x, screen.y}));
    Value values = Value::object();
    for (const auto& [key, value] : prefs) values.set(key, Value::integer(value));
    s.set("prefs", std::move(values));
    Value laid = Value::object();
    engine::UiSystem::layout(e.world(), screen, elements);
    for (const engine::UiElement& el : elements) {
        const engine::SceneObject& o = *el.object;
        const engine::UiText* text = o.getComponent<engine::UiText>();
        const engine::UiSlider* slider = o.getComponent<engine::UiSlider>();
        const char* kind = o.getComponent<engine::UiButton>() ? "button"
                           : slider                           ? "slider"
                           : text && text->enabled()          ? "text"
                                                              : nullptr;
        if (!kind) continue;
        const engine::Rect& r = el.screen; // y up
        Value item = Value::object();
        item.set("kind", Value::string(kind));
        item.set("rect", numbers({r.x, screen.y - r.y - r.height, r.width, r.height}));
        if (text && text->enabled()) item.set("text", Value::string(text->text));
        if (slider) {
            item.set("value", Value::number(slider->value()));
            item.set("range", numbers({slider->minValue, slider->maxValue}));
        }
        laid.set(e.world().pathOf(o), std::move(item));
    }
    s.set("elements", std::move(laid));
    return engine::jsonText(s);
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

// The one game of the page, called by the browser once per animation frame.
class WebGame {
public:
    explicit WebGame(app::Options options) : host_(std::move(options)) {}

    bool start() {
        if (!host_.start()) return false;
        savedPrefs_ = host_.engine().prefs().backend().all();
        return true;
    }
    int status() const { return host_.status(); }

    // False once the game has stopped: the page cannot close itself, so it stays where it is,
    // its store synced.
    bool frame() {
        followSafeArea();
        adoptLateStore();
        const bool more = host_.frame();
        engine::Engine& e = host_.engine();
        PrefValues prefs = e.prefs().backend().all();
        const std::string state = pageState(e, prefs, elements_, host_.band());
        // clang-format off
        EM_ASM({ Module.salvoState && Module.salvoState(UTF8ToString($0), $1); }, state.c_str(), host_.framesRun());
        // clang-format on
        // A frame that wrote to the store asks the page to save it (its writes are saved once
        // that copy has completed); so does one that built a navigation mesh, now in the cache.
        // After the state above, so the page knows which values the copy holds.
        const engine::NavBuildReport& mesh = e.navigation().lastBuild();
        if (prefs != savedPrefs_ || (mesh.builds != meshesSeen_ && !mesh.fromCache)) {
            savedPrefs_ = std::move(prefs);
            // clang-format off
            EM_ASM(Module.salvoSync && Module.salvoSync(););
            // clang-format on
        }
        meshesSeen_ = mesh.builds;
        answerDump();
        if (more) return true;
        host_.stop();
        // clang-format off
        EM_ASM(Module.salvoSync && Module.salvoSync(); Module.salvoStopped && Module.salvoStopped(););
        // clang-format on
        return false;
    }

private:
    // The engine's safe area in drawable pixels, so no button sits under the notch.
    void followSafeArea() {
        if (salvoSafeAreaChanged())
            for (int i = 0; i < 5; ++i) safeCss_[i] = float(salvoSafeInset(i));
        engine::Engine& e = host_.engine();
        const float scale = safeCss_[4] > 0 ? e.screenSize().x / safeCss_[4] : 1.0f;
        e.setSafeArea({.left = scale * safeCss_[0],
                       .top = scale * safeCss_[1],
                       .right = scale * safeCss_[2],
                       .bottom = scale * safeCss_[3]});
    }

    // The tests' dump: the scene as --dump writes it, after this frame, when one is asked for
    // now, or at a moment this frame is: one that made a link (the scene as the link leaves
    // it), the end of a watched replay's recording.
    void answerDump() {
        const bool madeLink = host_.lastLink().size() != linkSeen_.size() || host_.lastLink() != linkSeen_;
        if (madeLink) linkSeen_ = host_.lastLink();
        const bool playedOut = host_.linkPlayedOut();
        const bool replayEnd = playedOut && !playedOutSeen_;
        playedOutSeen_ = playedOut;
        // clang-format off
        if (!EM_ASM_INT(return Module.salvoDumpWanted && Module.salvoDumpWanted($0, $1) ? 1 : 0;, madeLink, replayEnd)) return;
        const std::string text = app::dumpText(host_.engine());
        EM_ASM({ Module.salvoDumped(UTF8ToString($0), $1, $2, $3); }, text.c_str(), host_.framesRun(), madeLink, replayEnd);
        // clang-format on
    }

    // The saved game could not be read at start and the page has now read it: the game goes on
    // with it (what this run changed was never saved, as the page told the player).
    void adoptLateStore() {
        // clang-format off
        if (!EM_ASM_INT(return Module.salvoStoreFound && Module.salvoStoreFound() ? 1 : 0;)) return;
        host_.engine().prefs().close(); // SQLite lets go of the page's files before they are replaced
        EM_ASM(Module.salvoStoreInstall(););
        // clang-format on
        host_.reopenPreferences();
        savedPrefs_ = host_.engine().prefs().backend().all();
    }

    app::Host host_;
    PrefValues savedPrefs_;                   // as of the last sync asked for
    int meshesSeen_ = 0;                      // navigation meshes made or loaded as of the last frame
    float safeCss_[5] = {0, 0, 0, 0, 0};      // the safe area's CSS insets and the width read at
    std::vector<engine::UiElement> elements_; // the state's layout, kept from frame to frame
    std::string linkSeen_;                    // the last link made, as of the last frame
    bool playedOutSeen_ = false;              // a watched replay's recording had run out
};

void tick(void* game) {
    if (!static_cast<WebGame*>(game)->frame()) emscripten_cancel_main_loop();
}

} // namespace

// The page passes a player the address it was opened at when that holds a replay or a
// challenge (--replay or --challenge LINK), else nothing; a test passes the command line's own
// (a script, a seed, a fixed frame time, a digest), which runs here as it runs on the desktop.
int main(int argc, char** argv) {
    app::Options opt;
    opt.assets = SALVO_ASSETS_DIR;
    bool help = false;
    if (auto err = app::parseOptions(argc, argv, opt, help); !err.empty()) {
        std::fprintf(stderr, "salvo: %s\n", err.c_str());
        return 2;
    }
    // Main returns at once and the browser's animation frames run the game from here, so the
    // game outlives it: it lives as long as the page, whose canvas keeps the last picture under
    // what the page says once the game has stopped.
    auto game = std::make_unique<WebGame>(std::move(opt));
    if (!game->start()) return game->status();
    emscripten_set_main_loop_arg(tick, game.release(), 0, false);
    return 0;
}
