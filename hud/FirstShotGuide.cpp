#include "hud/FirstShotGuide.h"
#include "engine/core/DeterministicMath.h"

#include <cmath>

#include "common/PrefKeys.h"
#include "common/Progress.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiSlider.h"

namespace game {

// The hints point at the simple scheme's controls: the advanced one has none of them, and its own
// hint. A player who has won a mission (also before this guide existed) needs no guide.
void FirstShotGuide::onStart() {
    const bool simple = prefs().read(prefs::kControl) == 1;
    const bool guided = prefs().read(prefs::kFirstShotGuided) == 1 || progress::anyMissionWon(prefs());
    enter(simple && !guided ? Turn : Done);
}

void FirstShotGuide::enter(Step s) {
    step_ = s;
    if (engine::SceneObject* h = TurnHint.get()) h->setActive(s == Turn);
    if (engine::SceneObject* h = PowerHint.get()) h->setActive(s == Power);
    if (engine::SceneObject* h = FireHint.get()) h->setActive(s == FireNow);
    // The baseline is taken on each entry, so after a miss the player has to turn again from where
    // the gun now points.
    if (s == Turn)
        if (engine::Transform* g = Gun.get()) startTurn_ = g->rotation();
    if (s == Power)
        if (engine::UiSlider* sl = Slider.get()) startPower_ = sl->value();
}

void FirstShotGuide::onFrame() {
    if (step_ == Turn) {
        const engine::Transform* g = Gun.get();
        const float cosHalf = g ? std::fabs(engine::dot(g->rotation(), startTurn_)) : 0.0f;
        const float turned = 2 * engine::dmath::acos(std::fmin(cosHalf, 1.0f)) * engine::kRadToDeg;
        if (!g || turned >= TurnDegrees) enter(Power);
    } else if (step_ == Power) {
        const engine::UiSlider* sl = Slider.get();
        if (!sl || sl->value() != startPower_) enter(FireNow);
    }
}

void FirstShotGuide::volleyLaunched(engine::SceneObject&, float, const engine::Transform&) {
    // Whatever the step: a player who fires at once has found FIRE without the hints.
    if (step_ != Done) enter(Flying);
}

void FirstShotGuide::rocketStruck(const engine::SceneObject&, const Strike& strike) {
    if (step_ == Done) return;
    static const engine::TagId enemy = engine::Tag::id("Enemy");
    const engine::SceneObject* hit = strike.hit.get();
    // Tested before the step, so a hit later in the volley still finishes the guide after an
    // earlier miss has gone back to Turn.
    if (strike.damage > 0 && hit && hit->hasTag(enemy)) {
        prefs().write(prefs::kFirstShotGuided, 1);
        enter(Done);
    } else if (step_ == Flying) {
        enter(Turn); // a miss: aim again (a later rocket of the volley may still hit)
    }
}

ENGINE_COMPONENT(FirstShotGuide) {
    t.about("the guided first shot of mission 1: hints at the turn buttons, the power slider and FIRE until "
            "the first hit");
    ENGINE_FIELD(TurnHint).about("the hint that points at the turn buttons");
    ENGINE_FIELD(PowerHint).about("the hint that points at the power slider");
    ENGINE_FIELD(FireHint).about("the hint that points at FIRE");
    ENGINE_FIELD(Gun).about("the turning base of the player's gun");
    ENGINE_FIELD(Slider).about("the power slider");
    ENGINE_FIELD(TurnDegrees).atLeast(0).unit("degrees").about("a turn this large counts as aimed");
}

} // namespace game
