#include "targets/returnheli.h"

#include "engine/core/ComponentType.h"
#include "targets/Scenery.h"

namespace game {

void returnheli::onContact(const engine::Contact& contact) {
    if (engine::SceneObject* heli = scenery::heliIn(contact))
        heli->transform().setLocalEulerAngles({0, 180, 0});
}

ENGINE_COMPONENT(returnheli) {
    t.about("a turning point of the fly-bys: an aircraft tagged \"heli\" that touches it turns round");
}

} // namespace game
