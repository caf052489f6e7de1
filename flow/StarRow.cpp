#include "flow/StarRow.h"

#include "engine/core/ComponentType.h"
#include "engine/ui/UiImage.h"
#include "flow/PrefKeys.h"

namespace game {

void StarRow::onStart() {
    if (Mission >= 1 && Mission <= 4) show(prefs::read(*prefs::kStars[Mission - 1]));
}

void StarRow::show(int stars) {
    shown_ = stars < 0 ? 0 : stars > 3 ? 3 : stars;
    engine::UiImage* images[3] = {S1.get(), S2.get(), S3.get()};
    for (int i = 0; i < 3; ++i)
        if (images[i]) images[i]->sprite = i < shown_ ? Lit : Unlit;
}

ENGINE_COMPONENT(StarRow) {
    t.field("S1", &StarRow::S1);
    t.field("S2", &StarRow::S2);
    t.field("S3", &StarRow::S3);
    t.field("Lit", &StarRow::Lit);
    t.field("Unlit", &StarRow::Unlit);
    t.field("Mission", &StarRow::Mission);
    t.op("show", &StarRow::show);
}

} // namespace game
