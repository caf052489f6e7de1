#pragma once
// A turning point of the fly-bys: an aircraft tagged "heli" that touches it is set to face
// the other way (set, not added: a second touch changes nothing).
#include "engine/core/Component.h"

namespace game {

class returnheli : public engine::Component {
public:
    void onContact(const engine::Contact& contact) override;
};

} // namespace game
