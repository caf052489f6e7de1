#include "hud/MissionReadouts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/EnemyCount.h"
#include "common/Fire.h"
#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/UiSlider.h"
#include "engine/ui/UiText.h"
#include "hud/LastShot.h"

namespace game {

// Written into the labels' own texts, reserved at creation: a frame takes nothing from the heap.
void MissionReadouts::aimText(float power, float heading, std::string& out) {
    LastShot::labelFor("POWER ", power, heading, out);
}

void MissionReadouts::enemiesText(int left, std::string& out) {
    char text[32];
    std::snprintf(text, sizeof text, "ENEMIES LEFT %d", left);
    out.assign(text);
}

void MissionReadouts::armourText(int percent, std::string& out) {
    char text[32];
    std::snprintf(text, sizeof text, "ARMOUR %d%%", percent);
    out.assign(text);
}

void MissionReadouts::onCreate() {
    for (engine::Ref<engine::UiText>* t : {&Aim, &Enemies, &Armour})
        if (engine::UiText* text = t->get()) text->text.reserve(48);
}

void MissionReadouts::onStart() {
    if (engine::SceneObject* s = Station ? Station.get() : world().findWithTag("Controller"))
        station_ = s->getComponent<Fire>();
    if (engine::SceneObject* m = Mission ? Mission.get() : world().findByName("controller"))
        count_ = m->getComponent<EnemyCount>();
    if (engine::SceneObject* g = world().findWithTag("Player")) gun_ = g->getComponent<TargetBunker>();
    // The pips' 100 % mark: the gun's health as the mission starts.
    if (TargetBunker* g = gun_.get()) gunStart_ = g->BunkerHealth;
}

void MissionReadouts::onFrame() {
    if (Fire* f = station_.get(); f && f->FirePower && f->FirePos) {
        const float power = f->FirePower->value();
        const float heading = LastShot::headingOf(f->FirePos->forward());
        const long p = std::lround(power * 10), h = std::lround(heading);
        if (engine::UiText* t = Aim.get(); t && (p != aimShown_ || h != headingShown_)) {
            aimText(power, heading, t->text);
            aimShown_ = p;
            headingShown_ = h;
        }
    }
    if (const EnemyCount* c = count_.get())
        if (engine::UiText* t = Enemies.get(); t && c->enemiesLeft() != enemiesShown_) {
            enemiesShown_ = c->enemiesLeft();
            enemiesText(enemiesShown_, t->text);
        }
    if (TargetBunker* g = gun_.get()) {
        const int percent = armourPercent(g->BunkerHealth, gunStart_);
        if (engine::UiText* t = Armour.get(); t && percent != armourShown_) {
            armourShown_ = percent;
            armourText(percent, t->text);
        }
    }
}

ENGINE_COMPONENT(MissionReadouts) {
    t.about("the HUD's live numbers: power and heading, enemies left and the gun's armour");
    ENGINE_FIELD(Station).about("carries the fire control station; none: the \"Controller\" object");
    ENGINE_FIELD(Mission).about("carries the enemy count; none: the \"controller\" object");
    ENGINE_FIELD(Aim).about("shows the power and heading, over the slider's thumb");
    ENGINE_FIELD(Enemies).about("shows how many enemies are left");
    ENGINE_FIELD(Armour).about("shows the gun's armour left, beside the pips");
}

} // namespace game
