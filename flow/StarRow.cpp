#include "flow/StarRow.h"

#include "common/PrefKeys.h"
#include "common/Progress.h"
#include "engine/core/ComponentType.h"
#include "engine/ui/UiImage.h"

namespace game {

void StarRow::onStart() {
    progress::bringOldSaveUp(prefs());
    if (Mission >= 1 && Mission <= 4) show(prefs().read(*prefs::kStars[Mission - 1]));
}

void StarRow::show(int stars) {
    // Held to 0-3, so 5 counts as 3; a count of 2 lights S1 and S2.
    shown_ = stars < 0 ? 0 : stars > 3 ? 3 : stars;
    engine::UiImage* images[3] = {S1.get(), S2.get(), S3.get()};
    for (int i = 0; i < 3; ++i)
        if (images[i]) images[i]->sprite = i < shown_ ? Lit : Unlit;
}

ENGINE_COMPONENT(StarRow) {
    t.about("one to three stars as images: a mission's best, or those just won");
    ENGINE_FIELD(S1).about("the first star");
    ENGINE_FIELD(S2).about("the second star");
    ENGINE_FIELD(S3).about("the third star");
    ENGINE_FIELD(Lit).about("a lit star's face");
    ENGINE_FIELD(Unlit).about("an unlit star's face");
    ENGINE_FIELD(Mission).about(
        "shows this mission's best (1 to 4) at the start; 0: shows the stars just won");
    t.op("show", &StarRow::show);
}

} // namespace game
