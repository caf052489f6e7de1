#pragma once
// The state of a running mission — playing, paused, game over, mission complete — with its
// dialogs, the freezing of the time scale, the global audio pause and the advert triggers.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace game {

class Pause : public engine::Component {
public:
    // Class-wide, one copy for the engine's world; every mission start clears them.
    struct Statics {
        bool p = false;               // paused (also set when the mission is complete)
        bool Gameover = false;        // the player's gun was destroyed in this mission
        bool MissionComplete = false; // the mission has been won
    };
    static Statics& statics(engine::Engine& engine) { return engine.classWide<Statics>(); }
    Statics& statics() const { return statics(engine()); }

    engine::ObjectRef TopBar;
    engine::ObjectRef PauseMenu;
    engine::ObjectRef GameOverDialog;
    engine::ObjectRef MissionCompdialog;
    engine::ObjectRef ChallengeDialog; // in a challenge, the end (won or lost) opens this instead
    engine::SoundRef click;
    engine::ObjectRef TopviewCam;
    bool onetime = false; // the end-of-mission advert and banner have been started

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    void pause();
    void unpause();
    void Stoptime();
    void Resume();
    void Menu();
    void Restart();
    void next();
    void GameOver();
    void Missioncomplete();
    engine::Routine completepaused();
    engine::Routine failads();

private:
    void playClick();
    const engine::ObjectRef& endDialog(const engine::ObjectRef& usual);
    void hideBothBanners();
    engine::Routine requestAdvertAfter16Frames();
};

} // namespace game
