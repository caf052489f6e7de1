#pragma once
// An enemy gun turret: each physics tick it turns towards the player's gun, checks its line
// of sight with a ray, and while the gun is in range and ahead asks its weapon launcher to
// shoot, at most once every `delay` seconds of game time.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace aircombat {
class WeaponLauncher;
}

namespace game {

class Turretfire : public engine::Component {
public:
    engine::ObjectRef target; // the "Player" gun, found at the start
    int Range = 0;
    engine::Ref<aircombat::WeaponLauncher> weapon;
    float delay = 0;
    float t = 0;       // game time of the last shot request
    bool fire = false; // line of sight, as the last ray that hit something found it

    void onStart() override;
    void onPhysicsTick() override;
};

} // namespace game
