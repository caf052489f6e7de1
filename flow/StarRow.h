#pragma once
// One to three stars as images: the best won in a mission (the mission select) or those just
// won (the mission-complete dialog). A mission not yet won shows none lit.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class UiImage;
}

namespace game {

class StarRow : public engine::Component {
public:
    engine::Ref<engine::UiImage> S1, S2, S3;
    engine::SpriteRef Lit, Unlit;
    int Mission = 0; // 1-4: shows that mission's best at start; 0: shown by show()

    void onStart() override;
    // Lights the first `stars` of the three.
    void show(int stars);
    int shown() const { return shown_; }

private:
    int shown_ = 0;
};

} // namespace game
