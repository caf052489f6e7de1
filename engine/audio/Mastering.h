#pragma once
// The last stage of the mix, the same for every backend: how a point's direction splits a
// voice between the ears, and the limiter that keeps the summed output under full scale.
#include <cstddef>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

// What each ear hears of a voice: its gain from the distance and its pan from the angle.
struct StereoGains {
    float left = 1, right = 1;
    bool operator==(const StereoGains&) const = default;
};

// Constant power across the width, unity in both ears when centred. A sound straight to one
// side keeps some of itself in the far ear (as a head does), and one behind is panned as its
// mirror in front: two speakers cannot say front from back.
StereoGains stereoGains(const SpatialMix& mix);

// A look-ahead peak limiter over interleaved frames: every sample it puts out lies within
// ±ceiling. The gain falls smoothly over the look-ahead before a peak arrives (no clipped
// edge, no click) and recovers with `release`. Output is late by lookaheadFrames().
class Limiter {
public:
    struct Settings {
        float ceiling = 0.8912509f; // -1 dBFS
        int lookahead = 64;         // frames: 1.5 ms at 44.1 kHz
        float release = 0.15f;      // seconds to recover about two thirds of the way
        int rate = 44100;
    };
    explicit Limiter(int channels, Settings s);
    explicit Limiter(int channels) : Limiter(channels, Settings{}) {}

    // Limits `frames` frames of `channels()` samples each, in place.
    void process(float* samples, std::size_t frames);
    int channels() const { return channels_; }
    int lookaheadFrames() const { return look_; }
    float ceiling() const { return ceiling_; }
    // The gain applied to the last frame put out (1 when nothing is being held down).
    float gain() const { return lastGain_; }

private:
    int channels_;
    int look_;
    float ceiling_;
    float releaseCoef_;
    std::vector<float> delay_; // look_ frames of input, oldest at pos_
    std::vector<float> need_;  // the gain each of the last look_ + 1 frames asks for
    std::vector<float> env_;   // the held envelope of the last look_ frames, averaged
    std::size_t pos_ = 0, needPos_ = 0;
    double envSum_;
    float released_ = 1;
    float lastGain_ = 1;
};

} // namespace engine
