/*
 * Deactivates, rather than destroys, a "heli" object that touches this one; other contacts are
 * ignored.
 */
#include "targets/destroyplan.h"

#include "engine/core/ComponentType.h"
#include "targets/Scenery.h"

namespace game {

void destroyplan::onContact(const engine::Contact& contact) {
    if (engine::SceneObject* heli = scenery::heliIn(contact)) heli->setActive(false);
}

ENGINE_COMPONENT(destroyplan) {}

} // namespace game
