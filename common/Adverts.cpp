#include "common/Adverts.h"

#include "engine/core/World.h"

namespace game {

Adverts* Adverts::Instance(engine::World& world) {
    Adverts* any = world.findComponent<Adverts>();
    return any ? any->manager() : nullptr;
}

} // namespace game
