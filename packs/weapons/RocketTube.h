#pragma once
// A rocket tube of the weapons pack, as the rest of the game sees it: whatever rocket is
// loaded in it can be set off where it sits. The pack's tubes implement this.
#include "engine/core/Component.h"

namespace packs {

class RocketTube : public engine::Component {
public:
    // Sets off the loaded rocket, if any: it explodes at its position and removes itself,
    // dealing no damage (no object was hit). A tube with no rocket does nothing.
    virtual void detonateLoadedRocket() = 0;
};

} // namespace packs
