#include "flow/Missions.h"

#include "common/Adverts.h"
#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "flow/Clicks.h"

namespace game {

void Missions::onStart() {
    // Only these exact values unlock buttons; anything else leaves mission 1 alone.
    const int unlocked = prefs().read(prefs::kUnlockedMissionsForButtons);
    const int shown = unlocked == 4 ? 3 : unlocked == 3 ? 2 : unlocked == 2 ? 1 : 0;
    const engine::Ref<engine::UiButton>* buttons[3] = {&Mission2, &Mission3, &Mission4};
    const engine::SpriteRef* faces[3] = {&Mission2unLock, &Mission3unLock, &Mission4unLock};
    for (int i = 0; i < shown; ++i)
        if (engine::UiButton* b = buttons[i]->get()) b->sprite = *faces[i];
    if (Adverts* ads = Adverts::Instance(world())) ads->showBanner();
}

void Missions::onFrame() {
    if (!input().keyDown(engine::Key::Escape)) return;
    playClick(*this, click);
    engine().scenes().load("MainMenu");
}

void Missions::back() {
    playClick(*this, click);
    engine().scenes().load("StoreController");
}

void Missions::LoadLevel(const std::string& name) {
    playClick(*this, click);
    const int unlocked = prefs().read(prefs::kUnlockedMissionsForLoadGate);
    const bool allowed = name == "rocketsScene1" || (name == "rocketsScene2" && unlocked >= 2) ||
                         (name == "rocketsScene3" && unlocked >= 3) ||
                         (name == "rocketsScene4" && unlocked >= 4);
    if (!allowed) return;
    if (engine::SceneObject* panel = loadings.get()) panel->setActive(true);
    asyncvar = engine().scenes().loadAsync(name);
    if (Adverts* ads = Adverts::Instance(world())) ads->ShowTrinelVessa();
}

void Missions::onGui(engine::Gui&) {
    // Empty until LoadLevel has started a load, so the label and bar are left alone before that.
    if (!asyncvar) return;
    const int percent = int(asyncvar->progress() * 100); // truncated: 0.499 shows 49%
    if (engine::UiText* text = Loadingtext.get()) text->text = std::to_string(percent) + "%";
    if (engine::UiImage* bar = LoadingBar.get()) {
        engine::Transform& t = bar->transform();
        // Only x is replaced, so 49 percent scales the bar to 0.49 of its width and keeps its
        // height and depth.
        engine::Vec3 s = t.localScale();
        t.setLocalScale({float(percent) / 100, s.y, s.z});
    }
}

ENGINE_COMPONENT(Missions) {
    t.about("the mission select: unlocked missions, and loading the chosen one behind a loading bar");
    ENGINE_FIELD(Loadingtext).about("the percentage loaded");
    ENGINE_FIELD(LoadingBar).about("the progress bar, stretched as the load goes on");
    ENGINE_FIELD(Mission2).about("the button of mission 2");
    ENGINE_FIELD(Mission3).about("the button of mission 3");
    ENGINE_FIELD(Mission4).about("the button of mission 4");
    ENGINE_FIELD(Mission2unLock).about("mission 2's face once unlocked");
    ENGINE_FIELD(Mission3unLock).about("mission 3's face once unlocked");
    ENGINE_FIELD(Mission4unLock).about("mission 4's face once unlocked");
    ENGINE_FIELD(click).about("the button click");
    ENGINE_FIELD(loadings).about("the loading panel");
    t.op("LoadLevel", &Missions::LoadLevel);
    t.op("back", &Missions::back);
}

} // namespace game
