#include "packs/aircombat/WeaponLauncher.h"

#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/prefs/Preferences.h"
#include "packs/aircombat/Projectile.h"

namespace aircombat {

namespace {

// A turret's parts sit under its tagged root; an untagged turret is its own top-level object.
engine::SceneObject& defaultOwner(engine::SceneObject& self) {
    // Starts at the object itself and climbs, so the nearest tagged one wins.
    for (engine::Transform* t = &self.transform(); t; t = t->parent())
        if (t->object().tagId() != engine::Tag::untagged()) return t->object();
    return self.transform().root().object();
}

} // namespace

void WeaponLauncher::Shoot() {
    const double now = clock().nowPrecise();
    // After a shot at 2.0 s with an interval of 0.5, a request at 2.4 is dropped and one at 2.5
    // fires. Dropped requests do not restart the wait, and lastShot_ starts so far back that the
    // first shot need not wait.
    if (now < lastShot_ + FireInterval) return;
    if (!InfinityAmmo && Ammo <= 0) return;
    lastShot_ = now;
    // One unit pays for the whole salvo: three muzzles with NumBullet 2 send off six projectiles
    // for it.
    if (!InfinityAmmo) --Ammo;
    ++salvos_;

    const engine::ObjectRef owner = Owner ? Owner : engine::ObjectRef(&defaultOwner(object()));
    bool anyMuzzle = false;
    for (const engine::TransformRef& m : MuzzlePoints)
        if (m) {
            fireFrom(*m, owner);
            anyMuzzle = true;
        }
    // Also covers a list whose entries are all unset or gone, so paid ammunition still fires
    // something.
    if (!anyMuzzle) fireFrom(transform(), owner);
    // The kit reads the switch itself; an absent value counts as on.
    if (Sound && prefs().getInt("sound", 1) == 1) engine().audio().playOneShot(Sound, transform().position());
}

void WeaponLauncher::fireFrom(engine::Transform& muzzle, const engine::ObjectRef& owner) {
    const engine::Vec3 at = muzzle.position();
    const engine::Quat aim = muzzle.rotation();
    for (int i = 0; i < NumBullet; ++i) {
        engine::Quat rot = aim;
        // Only a spreading launcher draws numbers, so others leave the game's stream alone.
        // Drawn one statement at a time: a call's arguments are evaluated in an order each
        // compiler picks (right to left here, left to right in the browser build).
        if (Spread > 0) {
            const float yaw = random().range(-Spread, Spread);
            const float pitch = random().range(-Spread, Spread);
            rot = aim * engine::Quat::euler(pitch, yaw, 0);
        }
        engine::SceneObject* shot = world().instantiate(Projectile, at, rot);
        if (!shot) break;
        if (auto* p = shot->getComponent<aircombat::Projectile>()) p->launch(owner);
    }
    if (engine::SceneObject* flash = world().instantiate(MuzzleFlash, at, aim, &muzzle))
        world().destroy(*flash, FlashLifetime);
}

ENGINE_COMPONENT(WeaponLauncher) {
    t.about(
        "the air-combat weapon launcher: Shoot fires a salvo of projectiles once its interval has passed");
    ENGINE_FIELD(Projectile).about("the template of each shot");
    ENGINE_FIELD(MuzzleFlash).about("the flash shown at each muzzle as it fires");
    ENGINE_FIELD(Sound).about("heard at each salvo while the sound setting is on");
    ENGINE_FIELD(MuzzlePoints)
        .about("where shots leave, each along its own direction; none: the launcher itself");
    ENGINE_FIELD(FireInterval).atLeast(0).unit("s").about("game time between salvos");
    ENGINE_FIELD(Ammo).about("salvos left");
    ENGINE_FIELD(InfinityAmmo).about("never runs out of salvos");
    ENGINE_FIELD(NumBullet).atLeast(0).about("projectiles from each muzzle per salvo");
    ENGINE_FIELD(Spread).atLeast(0).unit("degrees").about("how far off each shot may fly, either way");
    ENGINE_FIELD(FlashLifetime).atLeast(0).unit("s").about("how long each muzzle flash stays");
    ENGINE_FIELD(Owner).about("whose colliders the shots fly through; none: its nearest tagged ancestor");
    t.op("Shoot", &WeaponLauncher::Shoot);
}

} // namespace aircombat
