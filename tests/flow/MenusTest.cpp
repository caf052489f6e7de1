// The main menu, the gun store with its showcase, and the mission select.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "flow/AutoFire.h"
#include "flow/MainMenuController.h"
#include "flow/Missions.h"
#include "flow/StoreController.h"
#include "tests/support/GameAssetComponents.h"
#include "tests/support/TestEngines.h"

using namespace engine;
using namespace game;

namespace {

class Menus : public ::testing::Test {
public:
    void SetUp() override { ASSERT_EQ(e.scenes().loadBuildList(), ""); }

    void step(int n = 1, bool escape = false) {
        for (int i = 0; i < n; ++i) {
            FrameInput in;
            if (escape && i == 0) in.keysDown.push_back(Key::Escape);
            e.frame(dt, in);
        }
    }
    int clicks() {
        int n = 0;
        for (auto& s : e.audio().recentSounds()) n += s.clip.name == "sounds/click.wav";
        e.audio().clearRecentSounds();
        return n;
    }
    template <class T> T& add(SceneObject& o) {
        return static_cast<T&>(o.addComponent(*e.components().find<T>()));
    }
    SpriteRef sprite(const char* n) { return SpriteRef{std::string("builtin:") + n}; }

    // A main menu as its scene builds it: the references set before creation.
    MainMenuController& menu() {
        World& w = e.world();
        SceneObject& o = w.buildObject("MenuController");
        auto& m = add<MainMenuController>(o);
        add<AudioSource>(o).clip.name = "sounds/click.wav";
        m.click.name = "sounds/click.wav";
        m.S_on = sprite("S_on");
        m.S_off = sprite("S_off");
        m.Music_on = sprite("Music_on");
        m.Music_off = sprite("Music_off");
        m.soundButton = &add<UiButton>(w.buildObject("SoundButton"));
        m.MusicButton = &add<UiButton>(w.buildObject("MusicButton"));
        m.DollarText = &add<UiText>(w.buildObject("Dollars"));
        m.Menu = &w.buildObject("Panel");
        m.quitdialog = &w.buildObject("Quit");
        m.quitdialog->setActive(false);
        m.HelpScreen = &w.buildObject("Help");
        m.HelpScreen->setActive(false);
        m.MoreGamesAddress = "https://example.org/more";
        m.RateAddress = "https://example.org/rate";
        m.ShareAddress = "https://example.org/share";
        w.wake({&o, &m.soundButton->object(), &m.MusicButton->object(), &m.DollarText->object(), &*m.Menu,
                &*m.quitdialog, &*m.HelpScreen});
        return m;
    }

    static constexpr double dt = 1.0 / 64;
    std::unique_ptr<Engine> eOwner = overGameAssets();
    Engine& e = *eOwner;
};

} // namespace

TEST_F(Menus, AFreshStoreStartsWithZeroCashAndBothSwitchesOn) {
    auto& m = menu();
    // The menu writes the missing key as well as showing zero. Reading the value alone could not
    // tell the two apart, since an absent integer also reads as 0.
    EXPECT_TRUE(e.prefs().hasKey("cash"));
    EXPECT_EQ(e.prefs().getInt("cash"), 0);
    EXPECT_EQ(m.DollarText->text, "0");
    EXPECT_EQ(m.soundButton->sprite, sprite("S_on"));
    EXPECT_EQ(m.MusicButton->sprite, sprite("Music_on"));
    step();
    EXPECT_TRUE(MainMenuController::statics(e).isMenuAds);
    EXPECT_EQ(e.clock().scale(), 1);
}

TEST_F(Menus, StoredCashAndSwitchesShowAsTheyAre) {
    e.prefs().setInt("cash", 12345);
    e.prefs().setInt("sound", 0);
    e.prefs().setInt("music", 5); // neither value: the scene's face stays
    auto& m = menu();
    EXPECT_EQ(m.DollarText->text, "12345");
    EXPECT_EQ(m.soundButton->sprite, sprite("S_off"));
    EXPECT_FALSE(m.MusicButton->sprite.exists());
}

// The store's file could not be read: its cash is not the player's, so none is shown.
TEST_F(Menus, AStoreThatCouldNotBeReadShowsNoCash) {
    struct Unread final : PreferencesBackend {
        std::unique_ptr<PreferencesBackend> memory = makeMemoryPreferences();
        bool has(std::string_view k) const override { return memory->has(k); }
        bool get(std::string_view k, std::int32_t& v) const override { return memory->get(k, v); }
        bool set(std::string_view k, std::int32_t v) override { return memory->set(k, v), false; }
        bool flush() override { return false; }
        bool readable() const override { return !unread; }
        std::vector<std::pair<std::string, std::int32_t>> all() const override { return memory->all(); }
        bool unread = true;
    };
    auto owned = std::make_unique<Unread>();
    Unread& store = *owned;
    e.prefs().setBackend(std::move(owned));
    auto& m = menu();
    EXPECT_EQ(m.DollarText->text, "--");
    e.world().destroy(m.object());
    step();
    store.unread = false;
    store.memory->set("cash", 2000); // read at last
    EXPECT_EQ(menu().DollarText->text, "2000");
}

TEST_F(Menus, EscapeTogglesTheQuitDialogAndClosesTheHelpScreenFirst) {
    auto& m = menu();
    step();
    // Drops whatever has sounded so far, so the count further down covers just the five escape
    // presses and the one dismiss.
    clicks();
    step(1, true);
    EXPECT_TRUE(m.Quit);
    EXPECT_TRUE(m.quitdialog->activeSelf());
    EXPECT_FALSE(m.Menu->activeSelf());
    step(1, true);
    EXPECT_FALSE(m.quitdialog->activeSelf());
    EXPECT_TRUE(m.Menu->activeSelf());
    // The third press opens the dialog again, which gives Dissmissquit() something to close.
    step(1, true);
    m.Dissmissquit();
    EXPECT_FALSE(m.Quit);
    step(1, true); // opens again after a dismiss
    EXPECT_TRUE(m.quitdialog->activeSelf());
    step(1, true);
    EXPECT_EQ(clicks(), 1); // only the dismiss clicked

    // With the help screen open, one escape closes it and stops there: the quit dialog stays shut
    // and the menu is showing.
    m.HelpScreenDialog();
    EXPECT_TRUE(m.HelpScreen->activeSelf());
    clicks();
    step(1, true);
    EXPECT_FALSE(m.HelpScreen->activeSelf());
    EXPECT_TRUE(m.Menu->activeSelf());
    EXPECT_FALSE(m.quitdialog->activeSelf());
    EXPECT_EQ(clicks(), 1); // the back, with its click
}

TEST_F(Menus, SoundAndMusicSwitches) {
    auto& m = menu();
    step();
    // The music switch acts on the AudioSource that sits on the controller's own object, so the
    // test watches that one.
    auto* music = m.object().getComponent<AudioSource>();
    EXPECT_TRUE(m.click.exists());
    e.audio().setVolume(0); // as a mission with sound off left it
    // A fresh store counts as on, so the first press stores 0 and the second stores 1. Only the
    // press that switches on touches the volume, raising it from 0 to 1.
    m.sound();
    EXPECT_EQ(e.prefs().getInt("sound"), 0);
    EXPECT_EQ(m.soundButton->sprite, sprite("S_off"));
    EXPECT_EQ(e.audio().volume(), 0); // switching off mutes nothing itself
    m.sound();
    EXPECT_EQ(e.prefs().getInt("sound"), 1);
    EXPECT_EQ(e.audio().volume(), 1);
    // The switch flips between 0 and 1 only. Any other stored number, such as 2, is left as it is.
    e.prefs().setInt("sound", 2);
    m.sound();
    EXPECT_EQ(e.prefs().getInt("sound"), 2);

    // Started by hand so that switching the music off has something to stop.
    music->play();
    m.music();
    EXPECT_EQ(e.prefs().getInt("music"), 0);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(m.MusicButton->sprite, sprite("Music_off"));
    // The volume is muted again to show that switching the music on restores it too, and not just
    // the sound switch.
    e.audio().setVolume(0);
    m.music();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(e.audio().volume(), 1);
}

TEST_F(Menus, ButtonsLeadOnAndOpenOnlyTheConfiguredAddresses) {
    auto& m = menu();
    step();
    m.more();
    m.Rate();
    m.share();
    ASSERT_EQ(e.openedUrls().size(), 3u);
    EXPECT_EQ(e.openedUrls()[0], "https://example.org/more");
    EXPECT_EQ(e.openedUrls()[2], "https://example.org/share");
    m.RateAddress = "javascript:alert(1)";
    m.Rate();
    m.ShareAddress = "";
    m.share();
    EXPECT_EQ(e.openedUrls().size(), 3u);
    m.QuitApp();
    EXPECT_TRUE(e.quitRequested());
    m.play();
    step(2);
    EXPECT_EQ(e.scenes().currentName(), "StoreController");
}

// The game has no store pages yet: its links say so on the menu, for three seconds, and open
// nothing (a placeholder page would look broken).
TEST(MenuLinks, LinksWithoutAnAddressSayComingSoon) {
    std::unique_ptr<Engine> eOwner =
        withGame({.seed = 1, .assetsDir = std::string(SALVO_SOURCE_DIR) + "/assets"});
    Engine& e = *eOwner;
    ASSERT_EQ(e.scenes().loadBuildList(), "");
    ASSERT_EQ(e.scenes().loadNow("MainMenu"), "");
    e.frame(1.0 / 60);
    auto* m = e.world().findByName("MenuController")->getComponent<MainMenuController>();
    const UiText* notice = m->Notice.get();
    ASSERT_NE(notice, nullptr);
    for (auto op : {&MainMenuController::more, &MainMenuController::Rate, &MainMenuController::share}) {
        (m->*op)();
        EXPECT_EQ(notice->text, "Coming soon");
        for (int i = 0; i < 3 * 60 + 2; ++i) e.frame(1.0 / 60);
        EXPECT_EQ(notice->text, "");
    }
    EXPECT_TRUE(e.openedUrls().empty());
}

namespace {

class Store : public Menus {
public:
    StoreController& store() {
        World& w = e.world();
        SceneObject& o = w.buildObject("Store");
        auto& s = add<StoreController>(o);
        s.Missions = sprite("missions");
        s.Purchase = sprite("purchase");
        s.gun2prchsd = sprite("g2");
        s.gun3prchsd = sprite("g3");
        s.gun4prchsd = sprite("g4");
        s.Gun1Description = sprite("d1");
        s.Gun3Description = sprite("d3");
        s.Gun4Description = sprite("d4");
        std::vector<SceneObject*> roots{&o};
        auto ui = [&](const char* n) -> SceneObject& {
            roots.push_back(&w.buildObject(n));
            return *roots.back();
        };
        s.DollarText = &add<UiText>(ui("Dollars"));
        s.Price = &add<UiText>(ui("Price"));
        s.Info = &add<UiText>(ui("Info"));
        s.GunDescription = &add<UiImage>(ui("Description"));
        s.Buy = &add<UiButton>(ui("Buy"));
        s.Gun2 = &add<UiButton>(ui("Gun2"));
        s.Gun3 = &add<UiButton>(ui("Gun3"));
        s.Gun4 = &add<UiButton>(ui("Gun4"));
        s.PriceButton = &ui("PriceButton");
        SceneObject& showcase = ui("Showcase");
        showcase.setTag("Player");
        auto& af = add<AutoFire>(showcase);
        for (int i = 0; i < 4; ++i) {
            SceneObject& model = ui("Model");
            model.setActive(false);
            (i == 0 ? af.Gun1 : i == 1 ? af.Gun2 : i == 2 ? af.Gun3 : af.Gun4) = &model;
        }
        SceneObject& point = ui("LaunchPoint");
        af.FirePosGun1 = {&point.transform(), &point.transform()};
        af.FirePosGun3 = {&point.transform()};
        EXPECT_EQ(e.scenes().templates().get("TestBoom", af.Rocket), "");
        w.wake(roots);
        return s;
    }
};

} // namespace

TEST_F(Store, ShowsTheChosenGunAndItsPrice) {
    struct Case {
        std::optional<int> gun;
        bool owned;
        const char* price;
        const char* face;
        bool priceShown;
    };
    const Case cases[] = {
        {std::nullopt, true, "10000", "missions", false},
        {3, false, "20000", "purchase", true},
        {4, true, "OWNED", "missions", true}, // an owned gun's panel says so instead of its price
        {7, false, "", "", true},
    };
    for (const Case& c : cases) {
        e.prefs().setBackend(nullptr); // a fresh store for each case
        if (c.gun) e.prefs().setInt("gunnumber", *c.gun);
        if (c.owned && c.gun && *c.gun > 1) e.prefs().setInt("gp" + std::to_string(*c.gun), 1);
        e.world().destroyAllExceptKept({});
        auto& s = store();
        EXPECT_EQ(s.ActiveGun, c.gun.value_or(1));
        EXPECT_EQ(s.Price->text, c.price);
        EXPECT_EQ(s.Buy->sprite.name, c.face[0] ? std::string("builtin:") + c.face : "");
        EXPECT_EQ(s.PriceButton->activeSelf(), c.priceShown);
    }
}

TEST_F(Store, BuyingNeedsTheFullPriceAndMessagesClearAfterThreeSeconds) {
    // One short of gun 3's price of 20000, so the refusal is tested right at the limit. The
    // purchase further down uses exactly 20000 and leaves 0.
    e.prefs().setInt("cash", 19999);
    auto& s = store();
    step();
    s.Change(3);
    // The default of 1 stands in for an unset key. Change(3) only alters what is displayed, and
    // the stored choice moves to 3 when the gun is bought.
    EXPECT_EQ(e.prefs().getInt("gunnumber", 1), 1); // shown, not chosen
    s.LoadLevel();
    EXPECT_EQ(s.Info->text, "You Don't have enough money");
    EXPECT_EQ(e.prefs().getInt("cash"), 19999);
    step(64);
    s.Change(3);
    s.LoadLevel(); // a second message, two seconds before the first clear
    // The 64 frames before and these 128 make 192, or three seconds since the first message. The
    // second message is then only two seconds old.
    step(128);
    EXPECT_EQ(s.Info->text, ""); // the first message's clear took the second one too

    e.prefs().setInt("cash", 20000);
    // The same call does different work depending on the gun shown: it refuses with a message when
    // the cash is short, buys when there is enough, and moves on to the mission select once the
    // gun is owned, as the last call in this test does.
    s.LoadLevel();
    EXPECT_EQ(e.prefs().getInt("cash"), 0);
    EXPECT_EQ(e.prefs().getInt("gp3"), 1);
    EXPECT_EQ(e.prefs().getInt("gunnumber"), 3);
    EXPECT_EQ(s.Buy->sprite, sprite("missions"));
    EXPECT_EQ(s.Gun3->sprite, sprite("g3"));
    EXPECT_EQ(s.DollarText->text, "0") << "the new balance shows at once";
    EXPECT_EQ(s.Price->text, "OWNED");
    // The balance is 0 by now, so this message also shows that ownership is tested before the
    // money is.
    s.PurchaseGun();
    EXPECT_EQ(s.Info->text, "Gun already owned");
    s.LoadLevel();
    step(2);
    EXPECT_EQ(e.scenes().currentName(), "Levels");
}

TEST_F(Store, GunOneLeadsOnAtOnceAndTheShowcaseFiresTheShownGun) {
    auto& s = store();
    auto* showcase = e.world().findWithTag("Player")->getComponent<AutoFire>();
    step();
    EXPECT_EQ(showcase->ActiveGunNumber, 1);
    EXPECT_TRUE(showcase->Gun1->activeSelf());
    step(64); // the first volley comes after 1 s: two launch points
    EXPECT_EQ(e.world().findAllWithTag("TestExplosion").size(), 2u);
    s.Change(3);
    EXPECT_FALSE(showcase->Gun1->activeSelf());
    EXPECT_TRUE(showcase->Gun3->activeSelf());
    step(64 * 9);
    EXPECT_EQ(e.world().findAllWithTag("TestExplosion").size(),
              3u); // one more volley, from gun 3's one point
    s.Change(1);
    s.LoadLevel();
    step(2);
    EXPECT_EQ(e.scenes().currentName(), "Levels");
}

namespace {

class MissionSelect : public Menus {
public:
    Missions& select() {
        World& w = e.world();
        SceneObject& o = w.buildObject("Missions");
        auto& m = add<Missions>(o);
        m.click.name = "sounds/click.wav";
        m.Mission2unLock = sprite("m2");
        m.Mission3unLock = sprite("m3");
        m.Mission4unLock = sprite("m4");
        std::vector<SceneObject*> roots{&o};
        auto ui = [&](const char* n) -> SceneObject& {
            roots.push_back(&w.buildObject(n));
            return *roots.back();
        };
        m.Mission2 = &add<UiButton>(ui("M2"));
        m.Mission3 = &add<UiButton>(ui("M3"));
        m.Mission4 = &add<UiButton>(ui("M4"));
        m.Loadingtext = &add<UiText>(ui("Percent"));
        m.LoadingBar = &add<UiImage>(ui("Bar"));
        m.loadings = &ui("Loading");
        m.loadings->setActive(false);
        w.wake(roots);
        return m;
    }
};

} // namespace

TEST_F(MissionSelect, UnlockedMissionsShowAndLoadTheRestOnlyClick) {
    struct Case {
        std::optional<int> unlocked;
        int faces;
        int loadable;
    };
    const Case cases[] = {{std::nullopt, 0, 1}, {2, 1, 2}, {3, 2, 3}, {4, 3, 4}, {5, 0, 4}};
    for (const Case& c : cases) {
        for (int mission = 1; mission <= 4; ++mission) {
            e.prefs().setBackend(nullptr); // a fresh store for each case
            if (c.unlocked) e.prefs().setInt("Unlockedmissions", *c.unlocked);
            ASSERT_EQ(e.scenes().loadNow("Levels"), "");
            auto& m = select();
            step();
            const Ref<UiButton>* buttons[] = {&m.Mission2, &m.Mission3, &m.Mission4};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ((*buttons[i])->sprite.exists(), i < c.faces)
                    << "unlocked " << c.unlocked.value_or(0);
            clicks();
            m.LoadLevel("rocketsScene" + std::to_string(mission));
            EXPECT_EQ(clicks(), 1);
            const bool loads = mission <= c.loadable;
            EXPECT_EQ(m.loadings->activeSelf(), loads);
            step(12);
            EXPECT_EQ(e.scenes().currentName(), loads ? "rocketsScene" + std::to_string(mission) : "Levels")
                << "mission " << mission << " unlocked " << c.unlocked.value_or(0);
        }
    }
}

TEST_F(MissionSelect, TheLoadingPanelFollowsTheLoad) {
    ASSERT_EQ(e.scenes().loadNow("Levels"), "");
    auto& m = select();
    // Keeps the load spread over several frames so that there are values in between to check.
    e.scenes().setAsyncBudget(1);
    step();
    m.LoadLevel("rocketsScene1");
    // The finished load destroys the controller and leaves m dangling. This reference notices the
    // loss, so it is asked before m is used.
    ObjectRef self = &m.object();
    int checked = 0;
    while (self.exists()) {
        float progress = m.asyncvar->progress();
        step();
        // The step may have finished the load, and from then on no field of m may be read.
        if (!self.exists()) break;
        // The percentage is cut off, not rounded: a progress of 0.456 gives 45, so the text reads
        // 45% and the bar is scaled to 0.45.
        int percent = int(m.asyncvar->progress() * 100);
        EXPECT_EQ(m.Loadingtext->text, std::to_string(percent) + "%");
        EXPECT_FLOAT_EQ(m.LoadingBar->transform().localScale().x, percent / 100.0f);
        EXPECT_GE(m.asyncvar->progress(), progress);
        ++checked;
    }
    // Without this a load that finished at once would pass with nothing compared.
    EXPECT_GE(checked, 3);
    EXPECT_EQ(e.scenes().currentName(), "rocketsScene1");
}

TEST_F(MissionSelect, EscapeGoesToTheMenuAndBackToTheStore) {
    ASSERT_EQ(e.scenes().loadNow("Levels"), "");
    auto& m = select();
    step();
    m.back();
    step(2);
    EXPECT_EQ(e.scenes().currentName(), "StoreController");
    // The first half has left for the store, so the scene and its controller are set up again
    // before escape is tried.
    ASSERT_EQ(e.scenes().loadNow("Levels"), "");
    select();
    step(1, true);
    step(1);
    EXPECT_EQ(e.scenes().currentName(), "MainMenu");
}
