#pragma once
// An enemy gun turret: each physics tick it turns towards the player's gun, and while the gun
// is in range and ahead asks its weapon launcher to shoot, at most once every `delay` seconds
// of game time, provided a ray finds the line of sight clear (cast only when a shot is due).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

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

private:
    // The last turn: from which rotation, towards which gun, and the rotation it left.
    struct Turn {
        engine::Vec3 d;
        engine::Quat from, local;
        float share = 0;
        bool valid = false;
    };
    Turn turned_;
};

} // namespace game
