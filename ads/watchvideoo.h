#pragma once
// The watch-video button: a rewarded video for 100 cash.
#include "engine/core/Component.h"

namespace game {

class watchvideoo : public engine::Component {
public:
    void watchvideo();
};

} // namespace game
