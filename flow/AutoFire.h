#pragma once
// The gun store's showcase: shows the chosen gun's model and fires its rockets into the
// scene every few seconds.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace game {

class AutoFire : public engine::Component {
public:
    float t = 0; // game time of the last showcase shot
    std::vector<engine::TransformRef> FirePosGun1, FirePosGun2, FirePosGun3, FirePosGun4;
    engine::ObjectRef Gun1, Gun2, Gun3, Gun4;
    engine::TemplateRef Rocket;
    int ActiveGunNumber = 0;
    float Power = 1650;

    void onStart() override;
    void ChangeGuns(int x);
    void AutoFiring();

private:
    engine::ObjectRef* model(int gun);
};

} // namespace game
