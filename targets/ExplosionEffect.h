#pragma once
// An explosion effect's own end: one clip chosen at random from its list, heard at the
// effect's position when the player's sound switch is on, and the effect's object removed
// once that sound and every particle of it are over (a destroyed target's blast is not left
// in the scene with its emitters spent).
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"

namespace game {

class ExplosionEffect : public engine::Component {
public:
    std::vector<engine::SoundRef> Clips;
    float Volume = 1; // 0 to 1
    // A blast carries: full loudness within this distance, falling off beyond it.
    float FullWithin = 80;

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

private:
    engine::VoiceId voice_ = 0;
};

} // namespace game
