#pragma once
// Loads a mission directly, without testing whether it is unlocked.
#include "engine/core/Component.h"

namespace game {

class Menu : public engine::Component {
public:
    void scene1();
    void scene2();
    void scene3();
    void scene4();
};

} // namespace game
