#include "targets/destroyplan.h"

#include "engine/core/ComponentType.h"
#include "targets/Scenery.h"

namespace game {

void destroyplan::onContact(const engine::Contact& contact) {
    if (engine::SceneObject* heli = scenery::heliIn(contact)) heli->setActive(false);
}

ENGINE_COMPONENT(destroyplan) {
    t.about("the end of a fly-by: an aircraft tagged \"heli\" that touches it is switched off");
}

} // namespace game
