#include "flow/CashLabel.h"

#include <string>

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/prefs/Preferences.h"
#include "engine/ui/UiText.h"

namespace game {

std::string cashText(const engine::Preferences& store) {
    return store.readable() ? std::to_string(store.read(prefs::kCash)) : "--";
}

void CashLabel::onEnable() {
    refresh(true);
}

void CashLabel::onFrame() {
    refresh(false);
}

void CashLabel::refresh(bool force) {
    // A read from the store's memory; the text is rebuilt only when the amount moved.
    const std::int32_t cash = prefs().read(prefs::kCash);
    const bool readable = prefs().readable();
    if (!force && cash == shown_ && readable == shownReadable_) return;
    shown_ = cash;
    shownReadable_ = readable;
    if (engine::UiText* t = Amount.get()) t->text = cashText(prefs());
}

ENGINE_COMPONENT(CashLabel) {
    t.about("shows the player's cash and follows it as it changes");
    ENGINE_FIELD(Amount).about("the text that shows the cash");
}

} // namespace game
