#pragma once
// Makes the audio source of its object obey the sound switch ("sound") when the object is created.
#include "engine/core/Component.h"

namespace game {

class soundController : public engine::Component {
public:
    void onCreate() override;
};

} // namespace game
