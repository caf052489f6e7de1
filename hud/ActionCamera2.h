#pragma once
// The fixed-viewpoint camera: placed once near the aimed-at ground point, it turns to watch
// the rocket in slow motion and hands back one second after the rocket is gone.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Fire;

class ActionCamera2 : public engine::Component {
public:
    engine::ObjectRef Trgt;
    bool chk = false;
    engine::Ref<Fire> fir;

    void onEnable() override;
    void onFrame() override;
    void Deactive();
};

} // namespace game
