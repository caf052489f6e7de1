#pragma once
// An end point of the fly-bys: an aircraft tagged "heli" that touches it is switched off
// (not destroyed).
#include "engine/core/Component.h"

namespace game {

class destroyplan : public engine::Component {
public:
    void onContact(const engine::Contact& contact) override;
};

} // namespace game
