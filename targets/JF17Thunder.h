#pragma once
// An aircraft that faces one way, then the other, switching every 14 seconds of game time.
#include "engine/core/Component.h"

namespace game {

class JF17Thunder : public engine::Component {
public:
    void onStart() override { startRoutine("Turning"); }
    engine::Routine Turning();
};

} // namespace game
