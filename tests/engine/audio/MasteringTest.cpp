// The mix's last stage: the limiter's ceiling over a loud mix, and how a direction splits a
// voice between the ears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/Mastering.h"
#include "engine/core/Math.h"

using namespace engine;

namespace {

constexpr int kRate = 44100;

// Interleaved stereo: a launch-like burst and a blast's low thump over music, summing well
// past full scale, with a stretch of quiet after it.
std::vector<float> loudMix(std::size_t frames, std::size_t loudUntil) {
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = float(i) / kRate;
        const float music = 0.5f * std::sin(2 * kPi * 220 * t);
        const float loud =
            i < loudUntil ? 1.4f * std::sin(2 * kPi * 55 * t) + 0.9f * std::sin(2 * kPi * 1300 * t) : 0.0f;
        s[2 * i] = music + loud;
        s[2 * i + 1] = music - 0.7f * loud;
    }
    return s;
}

float peakOf(const float* s, std::size_t n) {
    float p = 0;
    for (std::size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

TEST(Limiter, NoSampleOfALoudMixPassesTheCeiling) {
    const std::size_t frames = kRate, loudUntil = kRate / 4;
    std::vector<float> in = loudMix(frames, loudUntil);
    ASSERT_GT(peakOf(in.data(), in.size()), 2.0f) << "the fixture must clip without the limiter";
    // Odd block sizes, as a device's callback hands them over.
    for (std::size_t block : {std::size_t(1), std::size_t(512), std::size_t(997)}) {
        Limiter lim(2);
        std::vector<float> out = in;
        for (std::size_t f = 0; f < frames; f += block)
            lim.process(out.data() + f * 2, std::min(block, frames - f));
        EXPECT_LE(peakOf(out.data(), out.size()), lim.ceiling()) << "blocks of " << block;
        // The peaks are held down, not cut off: few samples sit at the ceiling itself.
        const auto atCeiling = std::count_if(
            out.begin(), out.end(), [&](float x) { return std::fabs(x) >= lim.ceiling() * 0.9999f; });
        EXPECT_LT(atCeiling, 40) << "blocks of " << block;
    }
}

TEST(Limiter, LeavesAQuietMixAloneButLateAndRecoversAfterAPeak) {
    Limiter lim(2);
    const int late = lim.lookaheadFrames();
    const std::size_t frames = kRate;
    std::vector<float> in(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) in[2 * i] = in[2 * i + 1] = 0.6f * std::sin(float(i) * 0.05f);
    std::vector<float> out = in;
    lim.process(out.data(), frames);
    for (std::size_t i = std::size_t(late) * 2; i < out.size(); ++i)
        ASSERT_FLOAT_EQ(out[i], in[i - late * 2]);

    // One full-scale spike drags the gain down; a second later it is back to unity.
    std::vector<float> spike(frames * 2, 0.1f);
    spike[2 * 1000] = spike[2 * 1000 + 1] = 4.0f;
    lim.process(spike.data(), frames);
    EXPECT_LE(peakOf(spike.data(), spike.size()), lim.ceiling());
    EXPECT_NEAR(spike[(1000 + late) * 2], lim.ceiling(), 1e-4f) << "the spike itself lands on the ceiling";
    EXPECT_GT(lim.gain(), 0.99f);
}

TEST(Limiter, BrokenSamplesComeOutSilent) {
    Limiter lim(2, {.lookahead = 4});
    std::vector<float> s = {NAN, 0.5f, INFINITY, -INFINITY, 0.2f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    lim.process(s.data(), s.size() / 2);
    for (float x : s) EXPECT_TRUE(std::isfinite(x));
    EXPECT_FLOAT_EQ(s[8], 0);
    EXPECT_FLOAT_EQ(s[9], 0.5f) << "the good sample beside a broken one goes on";
}

TEST(StereoGains, DirectionPansAndDistanceScales) {
    struct Case {
        float angle, gain;
        bool louderRight, louderLeft;
        float by = 4; // how much louder in the near ear
    } cases[] = {
        {0, 1, false, false},   // ahead
        {180, 1, false, false}, // behind: no way to tell it from ahead
        {90, 1, true, false},   // right
        {270, 1, false, true},  // left
        {45, 0.5f, true, false, 2},
    };
    for (const Case& c : cases) {
        const StereoGains g = stereoGains({.gain = c.gain, .angle = c.angle});
        // Constant power, unity in each ear when centred.
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 2 * c.gain * c.gain, 1e-4f) << c.angle;
        if (c.louderRight) {
            EXPECT_GT(g.right, g.left * c.by) << c.angle;
        } else if (c.louderLeft) {
            EXPECT_GT(g.left, g.right * c.by) << c.angle;
        } else {
            EXPECT_NEAR(g.left, g.right, 1e-4f) << c.angle;
        }
    }
    const StereoGains right = stereoGains({.angle = 90});
    EXPECT_GT(right.left, 0.1f) << "the far ear still hears a sound to one side";
    EXPECT_EQ(stereoGains({.gain = 0, .angle = 90}), (StereoGains{0, 0}));
}

} // namespace
