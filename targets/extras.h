#pragma once
// A mission's timed sequence: four fires with explosions at fixed times, two aircraft that
// start flying across after 10 and 23 seconds, and two engine sounds.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Handle.h"

namespace engine {
class AudioSource;
}

namespace game {

class extras : public engine::Component {
public:
    engine::ObjectRef fire1, fire2, fire3, fire4;
    engine::ObjectRef explosion1, explosion2, explosion3, explosion4;
    engine::ObjectRef plan1, plan2;
    engine::Ref<engine::AudioSource> aud1;
    engine::SoundRef helisound;

    void onStart() override;
    // Every frame tick files one step of each aircraft, 10 and 23 s of game time later: the
    // aircraft move one unit per frame tick once they start, and a freeze bunches the steps.
    void onFrame() override;

    void firstexplode();
    void secondexplode();
    void thirdexplode();
    void forthexplode();
    void flyplan1();
    void flyplan2();
    void flyplan1sound();
    void flyplan2sound();
};

} // namespace game
