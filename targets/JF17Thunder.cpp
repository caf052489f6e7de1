#include "targets/JF17Thunder.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Transform.h"

namespace game {

engine::Routine JF17Thunder::Turning() {
    // The starting pose is held for the first 14 seconds.
    co_await engine::waitSeconds(14);
    for (;;) {
        transform().setLocalEulerAngles({0, 0, 0});
        co_await engine::waitSeconds(14);
        transform().setLocalEulerAngles({0, 180, 0});
        co_await engine::waitSeconds(14);
    }
}

ENGINE_COMPONENT(JF17Thunder) {
    t.about("an aircraft that faces one way, then the other, every 14 seconds");
    t.routine("Turning", &JF17Thunder::Turning);
}

} // namespace game
