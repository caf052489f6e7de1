#pragma once
// The splash screen: opens the main menu 4 seconds of game time after it starts.
#include "engine/core/Component.h"

namespace game {

class splashh : public engine::Component {
public:
    void onStart() override { callLater("aaa", 4); }
    void aaa();
};

} // namespace game
