// Particle emitters: bursts, rates, lifetimes and limits in game time, trails left behind a
// moving emitter, and a random stream of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleEmitter.h"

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
    EXPECT_EQ(p.count(), 10) << "the burst goes out when it starts";
    p.duration = 1;
    run(8); // 0.5 s at 16 a second
    EXPECT_EQ(p.count(), 18);
    run(16);
    EXPECT_EQ(p.count(), 26) << "nothing after the duration";
    p.maxParticles = 30;
    p.play();
    EXPECT_EQ(p.count(), 30) << "never more than maxParticles";
}

TEST_F(Particles, ParticlesAgeInGameTimeAndGo) {
    ParticleEmitter& p = emitter(8, 0, 1);
    p.stop();
    e.clock().setScale(0); // paused: nothing moves or ages
    run(30);
    ASSERT_EQ(p.count(), 8);
    EXPECT_FLOAT_EQ(p.particle(0).age, 0);
    e.clock().setScale(0.5f);
    run(14); // 0.875 s of real time is 0.4375 s of game time
    ASSERT_EQ(p.count(), 8);
    EXPECT_FLOAT_EQ(p.particle(0).age, 0.4375f);
    EXPECT_FLOAT_EQ(p.alphaOf(p.particle(0)), 1 - 0.4375f);
    EXPECT_FLOAT_EQ(p.sizeOf(p.particle(0)), lerp(p.startSize, p.endSize, 0.4375f) * p.particle(0).size);
    run(20);
    EXPECT_EQ(p.count(), 0);
    EXPECT_TRUE(p.done());
}

TEST_F(Particles, EachGoesAtTheEndOfItsOwnLifeAndNoOtherWithIt) {
    // A burst that is no multiple of four, of lives that differ, dying out of order.
    ParticleEmitter& p = emitter(0, 0, 1);
    p.lifetimeVariation = 0.9f;
    p.emit(37);
    p.stop();
    ASSERT_EQ(p.count(), 37);
    std::vector<float> lives;
    for (int i = 0; i < p.count(); ++i) lives.push_back(p.particle(i).life);
    float age = 0;
    for (int frame = 0; frame < 32; ++frame) {
        run(1);
        age += 0.0625f;
        std::vector<float> left, now;
        for (float life : lives)
            if (age < life) left.push_back(life);
        for (int i = 0; i < p.count(); ++i) {
            now.push_back(p.particle(i).life);
            EXPECT_EQ(p.particle(i).age, age);
        }
        std::sort(left.begin(), left.end());
        std::sort(now.begin(), now.end());
        ASSERT_EQ(now, left) << "at " << age << " s";
    }
    EXPECT_TRUE(p.done());
}

TEST_F(Particles, AMovingEmitterLeavesALineNotClumps) {
    ParticleEmitter& p = emitter(0, 100, 5);
    p.speed = 0;
    p.drag = 0;
    run(1, 0.1); // the first frame emits where it stands
    p.transform().setPosition({10, 0, 0});
    const int before = p.count();
    run(1, 0.1); // 10 particles between x = 0 and x = 10
    ASSERT_EQ(p.count() - before, 10);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(p.particle(before + i).position.x, float(i + 1), 1e-4f);
}

TEST_F(Particles, MoveAsEachStepMovedThemUnderDragAndAcceleration) {
    // Each particle alone, step by step: velocity (v + a·dt)·(1 - drag·dt), then position + v·dt.
    // Frames of changing length, past several restarts of the shared history, particles born all
    // along it; a drag that keeps little of the velocity restarts it every frame, one that keeps
    // none stops them dead.
    struct Case {
        float drag;
        Vec3 acceleration;
    };
    for (const Case& c :
         {Case{0, {0, -9.81f, 0}}, Case{1, {0.5f, 2, 0}}, Case{20, {0, 1, -3}}, Case{70, {1, 0, 0}}}) {
        ParticleEmitter& p = emitter(12, 30, 100);
        p.drag = c.drag;
        p.acceleration = c.acceleration;
        p.speed = 4;
        p.spread = 180;
        p.transform().setPosition({3, 50, -7});
        std::vector<ParticleEmitter::Particle> alone;
        for (int frame = 0; frame < 300; ++frame) {
            for (int i = int(alone.size()); i < p.count(); ++i) alone.push_back(p.particle(i)); // newly born
            const float dt = frame % 3 == 0 ? 0.0625f : 0.015625f;
            run(1, dt);
            const float keep = std::max(0.0f, 1 - c.drag * dt);
            ASSERT_GE(p.count(), int(alone.size()));
            for (std::size_t i = 0; i < alone.size(); ++i) {
                ParticleEmitter::Particle& a = alone[i];
                a.velocity = (a.velocity + c.acceleration * dt) * keep;
                a.position = a.position + a.velocity * dt;
                const ParticleEmitter::Particle got = p.particle(int(i));
                ASSERT_LT((got.position - a.position).length(), 1e-4f * (1 + a.position.length()))
                    << "drag " << c.drag << ", frame " << frame << ", particle " << i;
                ASSERT_LT((got.velocity - a.velocity).length(), 1e-4f * (1 + a.velocity.length()))
                    << "drag " << c.drag << ", frame " << frame << ", particle " << i;
            }
        }
        EXPECT_GT(alone.size(), 50u);
        e.world().destroyImmediate(p.object());
    }
}

TEST_F(Particles, OwnRandomStreamLeavesTheGameRandomAlone) {
    Engine plain{EngineConfig{.seed = 9}};
    ParticleEmitter& a = emitter(30, 50, 2);
    ParticleEmitter& b = emitter(30, 50, 2);
    run(10);
    EXPECT_EQ(e.random().next(), plain.random().next());
    ASSERT_EQ(a.count(), b.count());
    for (int i = 0; i < a.count(); ++i)
        EXPECT_TRUE(a.particle(i).velocity.exactlyEquals(b.particle(i).velocity))
            << "same seed, same particles";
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
