#include "packs/weapons/MouseClickController.h"

#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "packs/weapons/RocketTurret.h"
#include "packs/weapons/ScreenRay.h"

namespace packs {

namespace {

// The object's own tag counts as well as those of its ancestors.
bool taggedWithin(const engine::SceneObject& o, const std::string& tag) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().hasTag(tag)) return true;
    return false;
}

} // namespace

void MouseClickController::onStart() {
    if (!TargetMarker)
        if (engine::SceneObject* m =
                world().instantiate(Marker, engine::Vec3::zero(), engine::Quat::identity()))
            TargetMarker = &m->transform();
    if (engine::Transform* m = TargetMarker.get()) m->setPosition(engine::Vec3::zero());

    std::vector<RocketTurret*> found;
    world().findComponents<RocketTurret>(found);
    availableTurrets.clear();
    for (RocketTurret* t : found)
        if (ExcludeTag.empty() || !taggedWithin(t->object(), ExcludeTag)) availableTurrets.emplace_back(t);
}

void MouseClickController::onFrame() {
    for (const engine::PointerEvent& e : input().frame().pointers) {
        if (e.phase != engine::PointerPhase::Began) continue;
        // The UI phase ran first: a finger that went down on a button or slider is theirs.
        if (engine::UiSystem::fingerClaimed(world(), e.fingerId)) continue;
        if (engine::UiSystem::pointerOverUi(world(), e.position, engine().screenSize())) continue;
        placeTarget(e.position);
        // One press a frame is used, even if its ray hit nothing.
        return;
    }
}

bool MouseClickController::placeTarget(engine::Vec2 screenPoint) {
    engine::Transform* marker = TargetMarker.get();
    const engine::Camera* cam = engine::Camera::main(world());
    if (!marker || !cam) return false;
    const Ray ray = screenPointToRay(*cam, screenPoint, engine().screenSize());
    engine::RaycastHit hit;
    // A miss leaves the marker and the turrets' targets as they were.
    if (!engine().physics().raycast(ray.origin, ray.direction, hit)) return false;
    marker->setPosition(hit.point);
    // Turrets are given the marker itself, not the point hit. Entries whose turret has gone are
    // skipped.
    for (const auto& t : availableTurrets)
        if (RocketTurret* turret = t.get()) turret->Target = marker;
    return true;
}

ENGINE_COMPONENT(MouseClickController) {
    t.about("click-to-target: a tap on the world moves the target marker there and aims every turret at it");
    ENGINE_FIELD(Marker).about("the template of the marker, made at the start when TargetMarker is not set");
    ENGINE_FIELD(TargetMarker).about("the marker the turrets aim at, moved to each tap");
    ENGINE_FIELD(availableTurrets).about("the turrets it aims, collected at the start");
    ENGINE_FIELD(ExcludeTag)
        .about("turrets on objects with this tag, or below them, are left out; empty: none");
}

} // namespace packs
