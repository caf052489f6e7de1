#pragma once
// Makes the audio source of its object obey the music switch ("music") when the object is created.
#include "engine/core/Component.h"

namespace game {

class soundController1 : public engine::Component {
public:
    void onCreate() override;
};

} // namespace game
