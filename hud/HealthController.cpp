#include "hud/HealthController.h"

#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiImage.h"

namespace game {

void HealthController::onStart() {
    // The tag lookup replaces whatever Gun was set to before the start.
    Gun = world().findWithTag("Player");
    if (engine::SceneObject* gun = Gun.get())
        if (auto* health = gun->getComponent<TargetBunker>()) TotalHealth = health->BunkerHealth;
}

int HealthController::pipsEmptiedAt(float x) {
    // Each band includes its lower bound. Below 2 % (or not a number) nothing changes, so a
    // single hit from 15 % to 0 leaves the last pip full.
    if (x >= 96) return 0;
    if (x >= 90) return 1;
    if (x >= 80) return 2;
    if (x >= 70) return 3;
    if (x >= 60) return 4;
    if (x >= 50) return 5;
    if (x >= 40) return 6;
    if (x >= 30) return 7;
    if (x >= 20) return 8;
    if (x >= 10) return 9;
    if (x >= 2) return 10;
    return 0;
}

void HealthController::empty(int count) {
    // Ordered from the last pip, so a count of 2 empties I10 and I9. The count must not exceed the
    // ten entries.
    engine::Ref<engine::UiImage>* fromLast[] = {&I10, &I9, &I8, &I7, &I6, &I5, &I4, &I3, &I2, &I1};
    for (int i = 0; i < count; ++i)
        if (engine::UiImage* pip = fromLast[i]->get()) pip->sprite = Empty;
}

void HealthController::onFrame() {
    engine::SceneObject* gun = Gun.get();
    // A gun that no longer exists empties the whole row, which the percentage bands can also do
    // but only from 2 up to 10 %.
    if (!gun) return empty(10);
    auto* health = gun->getComponent<TargetBunker>();
    if (!health) return;
    // A start of 500 and a present 420 give 84, so two pips are emptied. If TotalHealth is still 0
    // the result is infinite or not a number, and both leave the pips alone.
    const float x = health->BunkerHealth / TotalHealth * 100;
    empty(pipsEmptiedAt(x));
}

void HealthController::back() {
    engine().scenes().load("mainmenu");
}

ENGINE_COMPONENT(HealthController) {
    t.about("the player's gun health as ten pips that empty one by one");
    ENGINE_FIELD(I1).about("pip 1");
    ENGINE_FIELD(I2).about("pip 2");
    ENGINE_FIELD(I3).about("pip 3");
    ENGINE_FIELD(I4).about("pip 4");
    ENGINE_FIELD(I5).about("pip 5");
    ENGINE_FIELD(I6).about("pip 6");
    ENGINE_FIELD(I7).about("pip 7");
    ENGINE_FIELD(I8).about("pip 8");
    ENGINE_FIELD(I9).about("pip 9");
    ENGINE_FIELD(I10).about("pip 10, the first to empty");
    ENGINE_FIELD(Empty).about("an emptied pip's face");
    ENGINE_FIELD(Gun).about("the player's gun; none: the object tagged \"Player\"");
    ENGINE_FIELD(TotalHealth).atLeast(0).about("the gun's health at the start: the 100 % mark");
    t.op("back", &HealthController::back);
}

} // namespace game
