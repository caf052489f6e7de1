#include "flow/CashLabel.h"

#include <string>

#include "engine/core/ComponentType.h"
#include "engine/ui/UiText.h"
#include "flow/PrefKeys.h"

namespace game {

void CashLabel::onEnable() {
    refresh(true);
}

void CashLabel::onFrame() {
    refresh(false);
}

void CashLabel::refresh(bool force) {
    // A read from the store's memory; the text is rebuilt only when the amount moved.
    const std::int32_t cash = prefs().read(prefs::kCash);
    if (!force && cash == shown_) return;
    shown_ = cash;
    if (engine::UiText* t = Amount.get()) t->text = std::to_string(cash);
}

ENGINE_COMPONENT(CashLabel) {
    ENGINE_FIELD(Amount);
}

} // namespace game
