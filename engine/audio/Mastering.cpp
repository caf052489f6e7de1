#include "engine/audio/Mastering.h"
#include "engine/core/DeterministicMath.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// How far a sound fully to one side is panned: 1 would leave the far ear silent.
constexpr float kWidth = 0.8f;
} // namespace

StereoGains stereoGains(const SpatialMix& mix) {
    const float g = std::isfinite(mix.gain) ? std::clamp(mix.gain, 0.0f, 1.0f) : 0.0f;
    const float pan = engine::dmath::sin(mix.angle * kDegToRad) * kWidth; // -1 left .. 1 right
    const float theta = (pan + 1) * kPi / 4;
    constexpr float kUnityAtCentre = 1.41421356f;
    return {g * engine::dmath::cos(theta) * kUnityAtCentre, g * engine::dmath::sin(theta) * kUnityAtCentre};
}

Limiter::Limiter(int channels, Settings s)
    : channels_(std::max(channels, 1)), look_(std::max(s.lookahead, 1)), ceiling_(std::max(s.ceiling, 1e-6f)),
      releaseCoef_(1 - engine::dmath::exp(-1.0f / (std::max(s.release, 1e-4f) * float(std::max(s.rate, 1))))),
      delay_(std::size_t(look_ * channels_), 0.0f), need_(std::size_t(look_ + 1), 1.0f),
      env_(std::size_t(look_), 1.0f), envSum_(look_) {}

// A frame's gain is the mean of the envelope over the look_ frames since it came in, and
// every one of those is at most what that frame needs: so it goes out under the ceiling.
void Limiter::process(float* samples, std::size_t frames) {
    const auto ch = std::size_t(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * ch;
        float peak = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            if (!std::isfinite(frame[c])) frame[c] = 0; // a broken sample is dropped, not spread
            peak = std::max(peak, std::fabs(frame[c]));
        }
        need_[needPos_] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        needPos_ = (needPos_ + 1) % need_.size();
        const float held = *std::min_element(need_.begin(), need_.end());
        released_ = held < released_ ? held : released_ + (held - released_) * releaseCoef_;

        envSum_ += double(released_) - double(env_[pos_]);
        env_[pos_] = released_;
        const float gain = std::min(float(envSum_ / double(look_)), 1.0f);

        float* late = delay_.data() + pos_ * ch;
        for (std::size_t c = 0; c < ch; ++c) {
            const float in = frame[c];
            // The clamp only catches rounding in the running mean, never a real peak.
            frame[c] = std::clamp(late[c] * gain, -ceiling_, ceiling_);
            late[c] = in;
        }
        pos_ = (pos_ + 1) % std::size_t(look_);
        lastGain_ = gain;
    }
}

} // namespace engine
