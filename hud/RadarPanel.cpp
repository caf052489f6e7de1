#include "hud/RadarPanel.h"

#include "common/Fire.h"
#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"

namespace game {

void RadarPanel::onStart() {
    if (engine::SceneObject* p = Panel.get()) p->setActive(false);
}

void RadarPanel::onFrame() {
    const Fire* f = Station.get();
    const bool open = f && f->RadarState;
    if (open != shown_) show(open);
}

void RadarPanel::show(bool open) {
    shown_ = open;
    if (engine::SceneObject* p = Panel.get()) p->setActive(open);
    if (!open) return;
    const bool first = prefs().read(prefs::kRadarHintSeen) != 1;
    if (engine::SceneObject* h = Hint.get()) h->setActive(first);
    if (first) prefs().write(prefs::kRadarHintSeen, 1);
}

void RadarPanel::close() {
    // A tap on the view may have closed it in this frame already: the press went down first.
    if (Fire* f = Station.get(); f && f->RadarState) f->Radar();
    show(false);
}

ENGINE_COMPONENT(RadarPanel) {
    t.about("stands in for the hidden HUD while the radar shows, with a control that closes it");
    ENGINE_FIELD(Station).about("the fire control station whose radar it follows");
    ENGINE_FIELD(Panel).about("the close control's canvas, shown while the radar is");
    ENGINE_FIELD(Hint).about("how to get back to the guns, shown until the player has seen it once");
    t.op("close", &RadarPanel::close);
}

} // namespace game
