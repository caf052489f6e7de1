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
        settings->close();
        return;
    }
    engine::SceneObject* help = HelpScreen.get();
    const bool helpShown = help && help->activeInHierarchy();
    if (input().keyDown(engine::Key::Escape) && !helpShown) {
        const bool was = Quit;
        Quit = !Quit;
        setActive(quitdialog, !was);
        setActive(Menu, was);
        return;
    }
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
    ENGINE_FIELD(quitdialog);
    ENGINE_FIELD(Menu);
    ENGINE_FIELD(Quit);
    ENGINE_FIELD(soundButton);
    ENGINE_FIELD(S_on);
    ENGINE_FIELD(S_off);
    ENGINE_FIELD(click);
    ENGINE_FIELD(HelpScreen);
    ENGINE_FIELD(MusicButton);
    ENGINE_FIELD(Music_on);
    ENGINE_FIELD(Music_off);
    ENGINE_FIELD(DollarText);
    ENGINE_FIELD(MoreGamesAddress);
    ENGINE_FIELD(RateAddress);
    ENGINE_FIELD(Notice);
    ENGINE_FIELD(ShareAddress);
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
