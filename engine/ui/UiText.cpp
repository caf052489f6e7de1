#include "engine/ui/UiText.h"

#include "engine/core/ComponentType.h"

namespace engine {

int UiText::horizontalAlignment() const {
    if (alignment == "left") return -1;
    if (alignment == "right") return 1;
    return 0;
}

ENGINE_COMPONENT(UiText) {
    t.field("text", &UiText::text);
    t.field("fontSize", &UiText::fontSize);
    t.field("color", &UiText::color);
    t.field("alpha", &UiText::alpha);
    t.field("alignment", &UiText::alignment);
    t.field("font", &UiText::font);
    t.field("raycastTarget", &UiText::raycastTarget);
}

} // namespace engine
