// Particle emitters: bursts, rates, lifetimes and limits in game time, trails left behind a
// moving emitter, and a random stream of their own.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

struct Particles : ::testing::Test {
    Engine e{EngineConfig{.seed = 9}};
    ParticleEmitter& emitter(int burst, float rate, float lifetime) {
        SceneObject& o = e.world().createObject("fx");
        o.setActive(false); // set up before it starts, as scene data would
        ParticleEmitter& p = o.addComponent<ParticleEmitter>();
        p.burst = burst;
        p.rate = rate;
        p.lifetime = lifetime;
        p.lifetimeVariation = 0;
        p.seed = 5;
        o.setActive(true);
        return p;
    }
    // A sixteenth of a second: exact in binary, and under the clock's longest frame.
    void run(int frames, double dt = 0.0625) {
        for (int i = 0; i < frames; ++i) e.frame(dt);
    }
};

TEST_F(Particles, BurstThenRateUntilTheDurationEnds) {
    ParticleEmitter& p = emitter(10, 16, 10);
    EXPECT_EQ(p.particles().size(), 10u) << "the burst goes out when it starts";
    p.duration = 1;
    run(8); // 0.5 s at 16 a second
    EXPECT_EQ(p.particles().size(), 18u);
    run(16);
    EXPECT_EQ(p.particles().size(), 26u) << "nothing after the duration";
    p.maxParticles = 30;
    p.play();
    EXPECT_EQ(p.particles().size(), 30u) << "never more than maxParticles";
}

TEST_F(Particles, ParticlesAgeInGameTimeAndGo) {
    ParticleEmitter& p = emitter(8, 0, 1);
    p.stop();
    e.clock().setScale(0); // paused: nothing moves or ages
    run(30);
    ASSERT_EQ(p.particles().size(), 8u);
    EXPECT_FLOAT_EQ(p.particles()[0].age, 0);
    e.clock().setScale(0.5f);
    run(14); // 0.875 s of real time is 0.4375 s of game time
    ASSERT_EQ(p.particles().size(), 8u);
    EXPECT_FLOAT_EQ(p.particles()[0].age, 0.4375f);
    EXPECT_FLOAT_EQ(p.alphaOf(p.particles()[0]), 1 - 0.4375f);
    EXPECT_FLOAT_EQ(p.sizeOf(p.particles()[0]), lerp(p.startSize, p.endSize, 0.4375f) * p.particles()[0].size);
    run(20);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_TRUE(p.done());
}

TEST_F(Particles, AMovingEmitterLeavesALineNotClumps) {
    ParticleEmitter& p = emitter(0, 100, 5);
    p.speed = 0;
    p.drag = 0;
    run(1, 0.1); // the first frame emits where it stands
    p.transform().setPosition({10, 0, 0});
    const std::size_t before = p.particles().size();
    run(1, 0.1); // 10 particles between x = 0 and x = 10
    ASSERT_EQ(p.particles().size() - before, 10u);
    for (std::size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(p.particles()[before + i].position.x, float(i + 1), 1e-4f);
}

TEST_F(Particles, OwnRandomStreamLeavesTheGameRandomAlone) {
    Engine plain{EngineConfig{.seed = 9}};
    ParticleEmitter& a = emitter(30, 50, 2);
    ParticleEmitter& b = emitter(30, 50, 2);
    run(10);
    EXPECT_EQ(e.random().next(), plain.random().next());
    ASSERT_EQ(a.particles().size(), b.particles().size());
    for (std::size_t i = 0; i < a.particles().size(); ++i)
        EXPECT_TRUE(a.particles()[i].velocity.exactlyEquals(b.particles()[i].velocity)) << "same seed, same particles";
}

TEST_F(Particles, DestroyWhenDoneRemovesAFinishedEffect) {
    ParticleEmitter& p = emitter(5, 0, 0.375f);
    p.destroyWhenDone = true;
    p.duration = 0.125f;
    ObjectRef fx = &p.object();
    run(4);
    EXPECT_TRUE(fx.exists());
    run(2);
    EXPECT_FALSE(fx.exists());
}

} // namespace
