#include "flow/ControlSchemeToggle.h"

#include "common/PrefKeys.h"
#include "engine/core/ComponentType.h"
#include "engine/ui/UiText.h"
#include "flow/Clicks.h"

namespace game {

void ControlSchemeToggle::onStart() {
    showScheme();
}

// A stored 1 becomes 2 and a stored 2 becomes 1.
void ControlSchemeToggle::ToggleControl() {
    playClick(*this, click);
    // Any value but 1 already counts as advanced, so it all flips to simple.
    prefs().write(prefs::kControl, prefs().read(prefs::kControl) == 1 ? 2 : 1);
    showScheme();
}

// With no label set this does nothing, and the preference still changes.
void ControlSchemeToggle::showScheme() {
    if (engine::UiText* label = Label.get())
        label->text = prefs().read(prefs::kControl) == 1 ? "Controls: Simple" : "Controls: Advanced";
}

ENGINE_COMPONENT(ControlSchemeToggle) {
    t.about("the settings button that switches between the simple and the advanced controls");
    ENGINE_FIELD(Label).about("the text that names the scheme now set");
    ENGINE_FIELD(click).about("the button click");
    t.op("ToggleControl", &ControlSchemeToggle::ToggleControl);
    t.op("showScheme", &ControlSchemeToggle::showScheme);
}

} // namespace game
