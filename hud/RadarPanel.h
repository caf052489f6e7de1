#pragma once
// While the radar shows, the HUD is hidden: this panel stands in for it with a control that
// closes the radar (also where a tap on the view does not, with the station in its automatic
// mode) and, the first time, a line saying how to get back to the guns.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Fire;

class RadarPanel : public engine::Component {
public:
    engine::Ref<Fire> Station; // whose RadarState it follows
    engine::ObjectRef Panel;   // the close control's canvas, shown while the radar is
    engine::ObjectRef Hint;    // shown with it until the player has seen it once

    void onStart() override;
    void onFrame() override;
    // The close control: closes the radar if it is still open.
    void close();

private:
    void show(bool open);
    bool shown_ = false;
};

} // namespace game
