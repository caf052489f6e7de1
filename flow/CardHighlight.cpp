#include "flow/CardHighlight.h"

#include "engine/core/ComponentType.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"
#include "flow/StoreController.h"

namespace game {

void CardHighlight::onLateFrame() {
    const StoreController* store = Store.get();
    engine::UiRect* frame = Frame.get();
    if (!store || !frame) return;
    const int gun = store->ActiveGun;
    const engine::UiRect* card = gun >= 1 && gun <= int(Cards.size()) ? Cards[gun - 1].get() : nullptr;
    frame->object().setActive(card != nullptr);
    if (!card) return;
    frame->anchorMin = card->anchorMin;
    frame->anchorMax = card->anchorMax;
    frame->pivot = card->pivot;
    // The card's pivot is a corner or the centre; the overhang keeps the frame centred on it.
    frame->position = card->position + engine::Vec2{(card->pivot.x * 2 - 1) * Margin.x, (card->pivot.y * 2 - 1) * Margin.y};
    frame->size = card->size + Margin * 2;
}

ENGINE_COMPONENT(CardHighlight) {
    t.field("Store", &CardHighlight::Store);
    t.field("Frame", &CardHighlight::Frame);
    t.field("Cards", &CardHighlight::Cards);
    t.field("Margin", &CardHighlight::Margin);
}

} // namespace game
