#pragma once
// Marks where sounds are heard from (usually the main camera): its object's pose becomes the
// audio listener's after each frame's late work. With none, sounds are heard from the origin.
#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    void onEnable() override { report(); }
    void onLateFrame() override { report(); }
    void onDisable() override;

private:
    void report();
};

} // namespace engine
