#include "artillery/Rocket.h"

#include <algorithm>
#include <string_view>

#include "common/RocketLaunch.h"

#include "common/TargetBunker.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Tag.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Preferences.h"

namespace game {

namespace {

// Matched exactly: case-sensitive, whole names.
constexpr std::string_view kCashNames[] = {"TargetBunker", "Model_Misc_Tank", "EnemyTurret", "BigShip",
                                           "PIBBER_L"};

bool earnsCash(std::string_view name) {
    for (std::string_view n : kCashNames)
        if (name == n) return true;
    return false;
}

} // namespace

void Rocket::onContact(const engine::Contact& contact) {
    static const engine::TagId rocketTag = engine::Tag::id("Rocket");
    // Trigger zones are flown through, not struck.
    if (contact.trigger) return;
    // Rockets of one volley never set each other off.
    if (engine::SceneObject* hit = contact.otherObject().get(); hit && hit->hasTag(rocketTag)) return;
    // What the strike did, read around Detonate so the HUD can show it.
    Strike strike{.point = transform().position()};
    TargetBunker* target = nullptr;
    float before = 0;
    if (const engine::Ref<engine::Collider>& hit = contact.otherCollider) {
        strike.hit = hit->object().ref();
        if ((target = hit->object().getComponent<TargetBunker>())) before = target->BunkerHealth;
        if (earnsCash(hit->object().name())) strike.cash = 100;
    }
    Detonate(contact.otherCollider);
    if (target && strike.hit.exists()) {
        strike.damage = std::max(before - target->BunkerHealth, 0.0f);
        strike.destroyed = before > 0 && !(target->BunkerHealth > 0);
    }
    world().instantiate(Explosion, transform().position(), engine::Quat::identity());
    announceStrike(world(), object(), strike);
    world().destroy(object());
}

void Rocket::Detonate(const engine::Ref<engine::Collider>& hit) {
    if (!hit) return;
    hit->object().sendMessage("Damage", RocketDamage);
    // A receiver may have destroyed the target at once.
    if (hit && earnsCash(hit->object().name())) prefs().setInt("cash", prefs().getInt("cash", 0) + 100);
}

ENGINE_COMPONENT(Rocket) {
    t.about("the player's rocket: on its first contact it damages what it hit, pays cash for a named target "
            "and explodes");
    ENGINE_FIELD(Explosion).about("the explosion made where it strikes");
    ENGINE_FIELD(RocketDamage).about("damage sent with \"Damage\" to what it hits");
}

} // namespace game
