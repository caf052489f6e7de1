#pragma once
// A fly-by: one aircraft starts flying after 6 seconds at `speed` units per frame tick; three
// more aircraft and four shot sounds are there for the scene's own triggers.
#include "engine/core/Component.h"
#include "engine/core/DataTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"

namespace engine {
class AudioSource;
}

namespace game {

class scene2extra : public engine::Component {
public:
    engine::ObjectRef plan1, plan2, plan3, plan4;
    // Class-wide, one copy for the engine's world.
    struct Statics {
        float speed = 0.6f; // shared by every instance
    };
    static Statics& statics(engine::Engine& engine) { return engine.classWide<Statics>(); }
    engine::Ref<engine::AudioSource> aud2;
    engine::SoundRef helishot;

    // The class-wide values are made with the scene rather than in a frame of play.
    void onCreate() override { statics(engine()); }
    void onFrame() override { callLater("flyplan1", 6); }

    void flyplan1();
    void flyplan2();
    void flyplan3();
    void flyplan4();
    void plan1sound();
    void plan2sound();
    void plan3sound();
    void plan4sound();
};

} // namespace game
