#pragma once
// Two small components for the runner's check scene (assets/scenes/EngineCheck.json): they
// exercise frame ticks, delayed calls, routines, messages and UI bindings with no game code.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"

namespace app {

// Turns its object about the vertical axis; a message or a button reverses it.
class Spinner : public engine::Component {
public:
    float degreesPerSecond = 90;
    int reversals = 0;

    void onFrame() override;
    void reverse();
    void setSpeed(float degrees) { degreesPerSecond = degrees; }
};

// Shows and hides a target every `period` seconds of game time and counts the flips.
class Blinker : public engine::Component {
public:
    engine::ObjectRef target;
    float period = 1;
    int flips = 0;

    void onStart() override;
    engine::Routine blink();
};

} // namespace app
