#pragma once
// An image of the retained UI: a sprite (white when none) tinted by a colour, stretched over
// its UiRect. A raycast target takes the pointers that land on it, for itself or for the
// button or slider it belongs to.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Math.h"

namespace engine {

class UiImage final : public Component {
public:
    SpriteRef sprite;
    Vec3 color = Vec3::one();
    float alpha = 1;
    bool raycastTarget = true;
};

} // namespace engine
