#include "artillery/TopViewOrigin.h"
#include "engine/core/DeterministicMath.h"

#include <cmath>

#include "common/Fire.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSlider.h"

namespace game {

float TopViewOrigin::descentDistance(float speed, float elevation, float drop, float gravity) {
    const float vx = speed * engine::dmath::cos(elevation), vy = speed * engine::dmath::sin(elevation);
    const float d = vy * vy + 2 * gravity * drop;
    if (gravity <= 0 || d < 0) return 0;
    return vx * (std::sqrt(d) - vy) / gravity;
}

void TopViewOrigin::onLateFrame() {
    engine::SceneObject* holder = Station ? Station.get() : world().findWithTag("Controller");
    Fire* f = holder ? holder->getComponent<Fire>() : nullptr;
    if (!f || !f->FirePos || !f->Leveler || !f->FirePower) return;
    const engine::Transform& at = *f->FirePos;
    // The speed and elevation the station's range is worked out from.
    const float speed = f->FirePower->value() * f->Power * clock().fixedStep();
    const float elevation = engine::angleBetween(at.forward(), f->Leveler->forward()) * 0.017453292f;
    const float gravity = -engine().physics().gravity().y;
    const engine::Vec3 launch = at.position();
    // Down to the ground the gun stands on, where this frame is: the height of whatever the
    // view looks at would move the view, and so what it looks at, back and forth.
    const float beyond = descentDistance(speed, elevation, launch.y - transform().position().y, gravity);
    engine::Vec3 ahead = transform().forward();
    ahead.y = 0;
    const float len = std::sqrt(ahead.x * ahead.x + ahead.z * ahead.z);
    if (len < 1e-4f) return;
    ahead = ahead * (1 / len);
    // The frame keeps its own height: the station writes the ground's height into the camera's
    // local coordinate as it is.
    transform().setPosition(
        {launch.x + ahead.x * beyond, transform().position().y, launch.z + ahead.z * beyond});
}

ENGINE_COMPONENT(TopViewOrigin) {
    t.about("the top-view camera's frame: sits over where a rocket coming down to the gun's ground lands");
    ENGINE_FIELD(Station).about("carries the fire control station; none: the \"Controller\" object");
}

} // namespace game
