#pragma once
// The air-combat kit's weapon launcher. Shoot fires one salvo along the launcher's own
// orientation (or that of each muzzle point) once its fire interval has passed since the
// last salvo and while it has ammunition; otherwise the request is dropped.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace aircombat {

class WeaponLauncher : public engine::Component {
public:
    engine::TemplateRef Projectile;
    engine::TemplateRef MuzzleFlash;
    engine::SoundRef Sound;                         // heard only while "sound" is 1
    std::vector<engine::TransformRef> MuzzlePoints; // none: the launcher itself
    float FireInterval = 0.5f;                      // seconds of game time between salvos
    int Ammo = 30;                                  // salvos left
    bool InfinityAmmo = false;
    int NumBullet = 1; // projectiles from each muzzle per salvo
    float Spread = 0;  // degrees either way, drawn per projectile
    float FlashLifetime = 0.5f;
    // Whose colliders the projectiles fly through; unset: the launcher's nearest tagged
    // ancestor (or itself), else its top-level object.
    engine::ObjectRef Owner;

    void Shoot();
    // Salvos actually fired (requests that were dropped do not count).
    int salvos() const { return salvos_; }

private:
    void fireFrom(engine::Transform& muzzle, const engine::ObjectRef& owner);

    double lastShot_ = -1e30;
    int salvos_ = 0;
};

} // namespace aircombat
