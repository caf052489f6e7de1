#include "flow/MainMenuController.h"

#include <string>

#include "common/Adverts.h"
#include "common/PrefKeys.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "flow/CashLabel.h"
#include "flow/Clicks.h"
#include "flow/SettingsPanel.h"

namespace game {

namespace {
// An unset button is skipped, so a menu without one of the switches still works.
void setFace(const engine::Ref<engine::UiButton>& b, const engine::SpriteRef& s) {
    if (engine::UiButton* button = b.get()) button->sprite = s;
}
} // namespace

void MainMenuController::onCreate() {
    // The one presence test of the game: a fresh store starts with 0 cash.
    if (!prefs().hasKey(prefs::kCash.name)) prefs().write(prefs::kCash, 0);
    if (engine::UiText* t = DollarText.get()) t->text = cashText(prefs());
    const int s = prefs().read(prefs::kSound);
    if (s == 1)
        setFace(soundButton, S_on);
    else if (s == 0)
        setFace(soundButton, S_off);
    const int m = prefs().read(prefs::kMusic);
    if (m == 1)
        setFace(MusicButton, Music_on);
    else if (m == 0)
        setFace(MusicButton, Music_off);
}

void MainMenuController::onStart() {
    engine().clock().setScale(1);
    Quit = false;
    if (bool& isMenuAds = statics(engine()).isMenuAds; !isMenuAds) {
        // Deliberately names no operation: nothing interrupts the first menu with an advert.
        callLater("startUpADS", 0.5f);
        isMenuAds = true;
    }
    if (Adverts* ads = Adverts::Instance(world())) {
        ads->showBanner();
        ads->hideBannerMedium();
    }
}

void MainMenuController::onFrame() {
    // The settings panel sits above the menu: escape closes it and goes no further.
    if (auto* settings = object().getComponent<SettingsPanel>();
        settings && settings->isOpen() && input().keyDown(engine::Key::Escape)) {
        // Returning here keeps the same key press from also opening the quit dialog.
        settings->close();
        return;
    }
    engine::SceneObject* help = HelpScreen.get();
    const bool helpShown = help && help->activeInHierarchy();
    if (input().keyDown(engine::Key::Escape) && !helpShown) {
        // The old value drives both panels: from false, the dialog shows and the menu hides; from
        // true, the reverse.
        const bool was = Quit;
        Quit = !Quit;
        setActive(quitdialog, !was);
        setActive(Menu, was);
        return;
    }
    // Escape with the help screen open skips the quit branch above, so it closes help like other
    // keys.
    if (input().anyKeyDown() && helpShown) back();
}

void MainMenuController::play() {
    playClick(*this, click);
    engine().scenes().load("StoreController");
}

void MainMenuController::HelpScreenDialog() {
    playClick(*this, click);
    setActive(Menu, false);
    setActive(HelpScreen, true);
}

void MainMenuController::back() {
    playClick(*this, click);
    setActive(HelpScreen, false);
    setActive(Menu, true);
}

void MainMenuController::Dissmissquit() {
    playClick(*this, click);
    // Clearing the flag lets the next escape open the dialog again; left true, that press would
    // only show the menu.
    Quit = false;
    setActive(quitdialog, false);
    setActive(Menu, true);
}

void MainMenuController::QuitApp() {
    playClick(*this, click);
    engine().quit();
}

void MainMenuController::more() {
    playClick(*this, click);
    open(MoreGamesAddress);
}

void MainMenuController::Rate() {
    open(RateAddress);
}

// A share button that only clicks looks broken to the player: it opens the sharing page, if one is set.
void MainMenuController::share() {
    playClick(*this, click);
    open(ShareAddress);
}

// A link that opens nothing looks broken too, and one to a placeholder page worse.
void MainMenuController::open(const std::string& address) {
    if (!address.empty()) {
        engine().openUrl(address);
        return;
    }
    if (engine::UiText* t = Notice.get()) {
        t->text = "Coming soon";
        callLater("clearNotice", 3);
    }
}

void MainMenuController::clearNotice() {
    if (engine::UiText* t = Notice.get()) t->text.clear();
}

// Switching off changes only the preference and the face, not the engine volume; playClick reads
// the preference on each click. A stored value other than 0 or 1 changes nothing.
void MainMenuController::sound() {
    const int s = prefs().read(prefs::kSound);
    if (s == 1) {
        prefs().write(prefs::kSound, 0);
        setFace(soundButton, S_off);
    } else if (s == 0) {
        engine().audio().setVolume(1);
        prefs().write(prefs::kSound, 1);
        setFace(soundButton, S_on);
    }
}

// Works like sound(), but also starts or stops the audio source on this object at once. Without a
// source, the preference and face still change.
void MainMenuController::music() {
    const int m = prefs().read(prefs::kMusic);
    auto* source = object().getComponent<engine::AudioSource>();
    if (m == 1) {
        prefs().write(prefs::kMusic, 0);
        setFace(MusicButton, Music_off);
        if (source) source->stop();
    } else if (m == 0) {
        engine().audio().setVolume(1);
        prefs().write(prefs::kMusic, 1);
        setFace(MusicButton, Music_on);
        if (source) source->play();
    }
}

ENGINE_COMPONENT(MainMenuController) {
    t.about("the main menu: cash, the sound and music switches, help, the quit dialog, the gun store and the "
            "store links");
    ENGINE_FIELD(quitdialog).about("the quit confirmation dialog");
    ENGINE_FIELD(Menu).about("the menu's main panel, hidden while help or the quit dialog shows");
    ENGINE_FIELD(Quit).about("the quit dialog was opened with the back key");
    ENGINE_FIELD(soundButton).about("the sound switch");
    ENGINE_FIELD(S_on).about("the sound switch's face when sound is on");
    ENGINE_FIELD(S_off).about("the sound switch's face when sound is off");
    ENGINE_FIELD(click).about("the button click");
    ENGINE_FIELD(HelpScreen).about("the help screen");
    ENGINE_FIELD(MusicButton).about("the music switch");
    ENGINE_FIELD(Music_on).about("the music switch's face when music is on");
    ENGINE_FIELD(Music_off).about("the music switch's face when music is off");
    ENGINE_FIELD(DollarText).about("the cash display");
    ENGINE_FIELD(MoreGamesAddress)
        .about("the maker's list of games in the app store; empty: the button says there is none yet");
    ENGINE_FIELD(RateAddress)
        .about("this game's own page in the app store; empty: the button says there is none yet");
    ENGINE_FIELD(Notice).about("a line under the links, cleared after 3 seconds");
    ENGINE_FIELD(ShareAddress)
        .about("the page the share button opens; empty: the button says there is none yet");
    t.op("play", &MainMenuController::play);
    t.op("HelpScreenDialog", &MainMenuController::HelpScreenDialog);
    t.op("back", &MainMenuController::back);
    t.op("Dissmissquit", &MainMenuController::Dissmissquit);
    t.op("QuitApp", &MainMenuController::QuitApp);
    t.op("more", &MainMenuController::more);
    t.op("Rate", &MainMenuController::Rate);
    t.op("clearNotice", &MainMenuController::clearNotice);
    t.op("share", &MainMenuController::share);
    t.op("sound", &MainMenuController::sound);
    t.op("music", &MainMenuController::music);
}

} // namespace game
