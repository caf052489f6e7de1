#pragma once
// The main menu: the player's cash, the sound and music switches, the help screen, the quit
// dialog, the way to the gun store and the two app-store links.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace engine {
class UiButton;
class UiText;
} // namespace engine

namespace game {

class MainMenuController : public engine::Component {
public:
    engine::ObjectRef quitdialog;
    engine::ObjectRef Menu;
    bool Quit = false; // the quit dialog was opened with the escape key
    engine::Ref<engine::UiButton> soundButton;
    engine::SpriteRef S_on, S_off;
    engine::SoundRef click;
    engine::ObjectRef HelpScreen;
    engine::Ref<engine::UiButton> MusicButton;
    engine::SpriteRef Music_on, Music_off;
    engine::Ref<engine::UiText> DollarText;
    // Settings: the maker's list of games, this game's own page, and the page that shares it.
    // One left empty (no store page yet) makes its button say so on Notice instead.
    std::string MoreGamesAddress;
    std::string RateAddress;
    std::string ShareAddress;
    engine::Ref<engine::UiText> Notice; // a line under the links, cleared after 3 s
    // Class-wide, one copy for the engine's world.
    struct Statics {
        bool isMenuAds = false; // the start-up advert request has been made in this run
    };
    static Statics& statics(engine::Engine& engine) { return engine.classWide<Statics>(); }

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void play();
    void HelpScreenDialog();
    void back();
    void Dissmissquit();
    void QuitApp();
    void more();
    void Rate();
    void share();
    void sound();
    void music();
    void clearNotice();

private:
    void open(const std::string& address);
};

} // namespace game
