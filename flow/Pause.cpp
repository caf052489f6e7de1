#include "flow/Pause.h"

#include "common/Adverts.h"
#include "common/PrefKeys.h"
#include "common/Scores.h"
#include "engine/audio/Audio.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "flow/Clicks.h"

namespace game {

void Pause::playClick() {
    game::playClick(*this, click);
}

void Pause::hideBothBanners() {
    if (Adverts* ads = Adverts::Instance(world())) {
        ads->hideBanner();
        ads->hideBannerMedium();
    }
}

void Pause::onCreate() {
    // Only ever mutes here; the main menu's switches restore the volume.
    if (prefs().read(prefs::kSound) == 0) engine().audio().setVolume(0);
}

void Pause::onStart() {
    // The clock and the class-wide flags outlive a scene load, so a mission left while frozen or
    // ended would otherwise start in that state.
    engine().clock().setScale(1);
    onetime = false;
    Statics& s = statics();
    s.p = s.Gameover = s.MissionComplete = false;
    hideBothBanners();
}

void Pause::onFrame() {
    if (!input().keyDown(engine::Key::Escape)) return;
    if (statics().p)
        unpause();
    else
        pause();
}

// Works only from a running mission at scale 1. The flag, the audio pause and the menu take effect
// at once, while the clock stops only when the delayed Stoptime() runs.
void Pause::pause() {
    playClick();
    Statics& s = statics();
    if (s.Gameover || s.MissionComplete || engine().clock().scale() != 1) return;
    setActive(TopviewCam, false);
    // Until this call fires the scale is still 1, and unpause() does not resume because it
    // requires 0.
    callLater("Stoptime", 1);
    s.p = true;
    engine().audio().setPaused(true);
    setActive(PauseMenu, true);
    setActive(TopBar, false);
    startRoutine("completepaused");
}

void Pause::unpause() {
    setActive(TopviewCam, true); // every call, before the test below
    Statics& s = statics();
    if (s.Gameover || s.MissionComplete || engine().clock().scale() != 0) return;
    engine().clock().setScale(1);
    engine().audio().setPaused(false);
    s.p = false;
    setActive(PauseMenu, false);
    setActive(TopBar, true);
}

void Pause::Stoptime() {
    engine().clock().setScale(0);
}

// Hides the banners after unpause() whether or not that call resumed anything.
void Pause::Resume() {
    playClick();
    unpause();
    hideBothBanners();
}

void Pause::Menu() {
    playClick();
    // Unfreezes the clock and the audio before the scene changes; after a game over or a completed
    // mission this only turns TopviewCam on.
    unpause();
    engine().scenes().load("MainMenu");
    hideBothBanners();
}

void Pause::Restart() {
    playClick();
    unpause();
    engine().scenes().load(engine().scenes().currentIndex());
    hideBothBanners();
}

void Pause::next() {
    const std::string& scene = engine().scenes().currentName();
    if (scene == "rocketsScene1")
        engine().scenes().load("rocketsScene2");
    else if (scene == "rocketsScene2")
        engine().scenes().load("rocketsScene3");
    else if (scene == "rocketsScene3")
        engine().scenes().load("rocketsScene4");
    hideBothBanners();
}

// A challenge ends on both results side by side, won or lost.
const engine::ObjectRef& Pause::endDialog(const engine::ObjectRef& usual) {
    return ChallengeDialog && scores::toBeat(engine()) ? ChallengeDialog : usual;
}

void Pause::GameOver() {
    setActive(TopBar, false);
    setActive(endDialog(GameOverDialog), true);
    statics().Gameover = true;
    if (onetime) return;
    onetime = true;
    startRoutine("failads");
    if (Adverts* ads = Adverts::Instance(world())) ads->showBanner();
}

void Pause::Missioncomplete() {
    setActive(TopBar, false);
    setActive(endDialog(MissionCompdialog), true);
    statics().MissionComplete = true;
    statics().p = true;
    if (onetime) return;
    onetime = true;
    startRoutine("completepaused");
    if (Adverts* ads = Adverts::Instance(world())) ads->showBanner();
}

// Sixteen zero-second waits: the interstitial is asked for 16 frame ticks later.
engine::Routine Pause::requestAdvertAfter16Frames() {
    for (int step = 0; step < 16; ++step) co_await engine::waitSeconds(0);
    if (Adverts* ads = Adverts::Instance(world())) ads->ShowTrinelVessa();
}

engine::Routine Pause::completepaused() {
    return requestAdvertAfter16Frames();
}
engine::Routine Pause::failads() {
    return requestAdvertAfter16Frames();
}

ENGINE_COMPONENT(Pause) {
    t.about("a running mission's state: playing, paused, game over or complete, with its dialogs, time "
            "freeze and adverts");
    ENGINE_FIELD(TopBar).about("the top bar with the pause button, hidden while paused and at the end");
    ENGINE_FIELD(PauseMenu).about("the pause dialog");
    ENGINE_FIELD(GameOverDialog).about("the game-over dialog");
    ENGINE_FIELD(MissionCompdialog).about("the mission-complete dialog");
    ENGINE_FIELD(ChallengeDialog)
        .about("opened at a challenge's end, won or lost, in place of the two above");
    ENGINE_FIELD(click).about("the button click");
    ENGINE_FIELD(TopviewCam).about("the top-view camera, switched off while paused");
    ENGINE_FIELD(onetime).about("the end-of-mission advert and banner have been started in this mission");
    t.op("pause", &Pause::pause);
    t.op("unpause", &Pause::unpause);
    t.op("Stoptime", &Pause::Stoptime);
    t.op("Resume", &Pause::Resume);
    t.op("Menu", &Pause::Menu);
    t.op("Restart", &Pause::Restart);
    t.op("next", &Pause::next);
    t.op("GameOver", &Pause::GameOver);
    t.op("Missioncomplete", &Pause::Missioncomplete);
    t.routine("completepaused", &Pause::completepaused);
    t.routine("failads", &Pause::failads);
}

} // namespace game
