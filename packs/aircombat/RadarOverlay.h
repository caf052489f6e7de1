#pragma once
// The air-combat kit's radar overlay. Until the kit's own arrives only whether it is enabled
// matters: the fire control station switches it on and off.
#include "engine/Component.h"

namespace aircombat {

class RadarOverlay : public engine::Component {};

} // namespace aircombat
