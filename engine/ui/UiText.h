#pragma once
// A text label of the retained UI, drawn in its UiRect. fontSize is in reference pixels of the
// canvas; the text is centred vertically and aligned "left", "center" or "right". Labels let
// pointers through unless they are made raycast targets.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"

namespace engine {

class UiText final : public Component {
public:
    std::string text;
    float fontSize = 24;
    Vec3 color{0, 0, 0};
    float alpha = 1;
    std::string alignment = "center";
    // A font file under assets/; none is the built-in sans.
    FontRef font;
    bool raycastTarget = false;

    // -1 left, 0 centre, 1 right (anything unknown is centred).
    int horizontalAlignment() const;
};

} // namespace engine
