#pragma once
// The HUD's live numbers: the power (in the slider's own units) and heading the gun is laid
// at, over the slider's thumb; the enemies still standing; the gun's armour as a share of
// what it started with, beside the pips. Each text is rebuilt only when what it shows moved.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class UiText;
}

namespace game {

class Fire;
class EnemyCount;
class TargetBunker;

class MissionReadouts : public engine::Component {
public:
    engine::ObjectRef Station;           // carries the fire control station; "Controller" when unset
    engine::ObjectRef Mission;           // carries the enemy count; "controller" when unset
    engine::Ref<engine::UiText> Aim;     // "POWER 9.0 · 12°"
    engine::Ref<engine::UiText> Enemies; // "ENEMIES LEFT 5"
    engine::Ref<engine::UiText> Armour;  // "ARMOUR 62%"

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    static void aimText(float power, float heading, std::string& out);
    static void enemiesText(int left, std::string& out);
    static void armourText(int percent, std::string& out);

private:
    engine::Ref<Fire> station_;
    engine::Ref<EnemyCount> count_;
    engine::Ref<TargetBunker> gun_;
    float gunStart_ = 0;
    long aimShown_ = -1, headingShown_ = 1000;
    int enemiesShown_ = -1, armourShown_ = -1;
};

} // namespace game
