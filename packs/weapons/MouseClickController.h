#pragma once
// The weapons pack's click-to-target controller. A tap on the world (a pointer that began
// this frame and was not taken by the UI) casts a ray from the main camera; the target
// marker moves to the point hit and every rocket turret collected at the start gets the
// marker as its target. The marker starts at the world origin: until a tap, nothing is placed.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace packs {

class RocketTurret;

class MouseClickController : public engine::Component {
public:
    engine::TemplateRef Marker;        // copied at the start when TargetMarker is not set
    engine::TransformRef TargetMarker; // the target-location marker
    std::vector<engine::Ref<RocketTurret>> availableTurrets; // collected at the start
    // Turrets on objects with this tag (or below them) are left out; empty: every turret.
    std::string ExcludeTag;

    engine::Transform* targetLocation() const { return TargetMarker.get(); }
    // Places the marker where the main camera sees the screen point (pixels, origin
    // top-left); false when there is no camera or the ray hits nothing.
    bool placeTarget(engine::Vec2 screenPoint);

    void onStart() override;
    void onFrame() override;
};

} // namespace packs
