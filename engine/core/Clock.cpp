#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace engine {

int Clock::beginFrame(double realDt) {
    realDt = std::clamp(realDt, 0.0, maxFrame_);
    ++frame_;
    realDelta_ = realDt;
    realTime_ += realDt;
    frameDelta_ = realDt * scale_;
    gameTime_ += frameDelta_;
    accumulator_ += frameDelta_;
    // A little slack so a step that is due by the sum of exact frame times is not lost to rounding.
    int ticks = int(std::floor((accumulator_ + 1e-9) / fixedStep_));
    accumulator_ = std::max(0.0, accumulator_ - ticks * double(fixedStep_));
    return ticks;
}

} // namespace engine
