// The graphics settings' particle share thins every emission, bursts and rates alike, and
// carries the fractions over so that a thin share of a slow rate still shows.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/GraphicsSettings.h"
#include "engine/render/ParticleEmitter.h"

using namespace engine;

namespace {

struct ParticleShare : ::testing::Test {
    Engine e{EngineConfig{.seed = 9}};
    ParticleEmitter& emitter(int burst, float rate) {
        SceneObject& o = e.world().createObject("fx");
        o.setActive(false);
        ParticleEmitter& p = o.addComponent<ParticleEmitter>();
        p.burst = burst;
        p.rate = rate;
        p.lifetime = 100;
        p.lifetimeVariation = 0;
        p.maxParticles = 10000;
        o.setActive(true);
        return p;
    }
};

TEST_F(ParticleShare, BurstsAndRatesEmitTheirShare) {
    struct Case {
        float share;
        int burst, afterOneSecond; // burst 100, then 64 a second for 64 frames of 1/64 s
    } cases[] = {{1, 100, 164}, {0.25f, 25, 41}, {0.5f, 50, 82}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        e.graphics().particles = c.share;
        ParticleEmitter& p = emitter(100, 64);
        EXPECT_EQ(p.count(), c.burst);
        for (int i = 0; i < 64; ++i) e.frame(1.0 / 64);
        EXPECT_EQ(p.count(), c.afterOneSecond);
        e.world().destroy(p.object());
        e.frame(1.0 / 64);
    }
}

TEST_F(ParticleShare, AThinShareOfSingleParticlesStillEmitsNowAndThen) {
    e.graphics().particles = 0.3f;
    ParticleEmitter& p = emitter(0, 0);
    for (int i = 0; i < 10; ++i) p.emit(1);
    EXPECT_EQ(p.count(), 3);
}

} // namespace
