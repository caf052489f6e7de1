#include "engine/ui/UiText.h"

#include "engine/core/ComponentType.h"

namespace engine {

int UiText::horizontalAlignment() const {
    if (alignment == "left") return -1;
    if (alignment == "right") return 1;
    return 0;
}

ENGINE_COMPONENT(UiText) {
    t.about("a text label of the UI, centred vertically in its rectangle");
    ENGINE_FIELD(text).about("the words shown");
    ENGINE_FIELD(fontSize).about("height of the letters in reference pixels");
    ENGINE_FIELD(color).about("colour of the letters");
    ENGINE_FIELD(alpha).range(0, 1).about("opacity, 0 clear to 1 solid");
    ENGINE_FIELD(alignment).about("\"left\", \"center\" or \"right\"");
    ENGINE_FIELD(font).about("a font file under assets/; none: the built-in sans");
    ENGINE_FIELD(raycastTarget)
        .about("takes the taps that land on it; off: taps go through to what is below");
}

} // namespace engine
