#include "packs/aircombat/RadarOverlay.h"

#include "engine/ComponentType.h"

namespace aircombat {

ENGINE_COMPONENT(RadarOverlay) {}

} // namespace aircombat
