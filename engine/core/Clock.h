#pragma once
// Game time, frame time and the global time scale.
//
// Game time advances by the (clamped) real frame time times the time scale. Physics runs in
// fixed steps of game time fed by an accumulator, so at scale 0 there are no physics ticks
// and at 0.5 half as many per real second; frame ticks run whatever the scale.
#include <cstdint>

namespace engine {

class Clock {
public:
    // Game time in seconds since the engine started.
    float now() const { return float(gameTime_); }
    double nowPrecise() const { return gameTime_; }
    // Scaled duration of this frame, or the fixed step inside a physics tick.
    float delta() const { return inPhysics_ ? fixedStep_ : float(frameDelta_); }
    float unscaledDelta() const { return float(realDelta_); }
    double realTime() const { return realTime_; }
    std::uint64_t frame() const { return frame_; }

    float scale() const { return scale_; }
    void setScale(float s) { scale_ = s < 0 ? 0 : s; }
    float fixedStep() const { return fixedStep_; }
    void setFixedStep(float s) { fixedStep_ = s > 0 ? s : fixedStep_; }
    // A real frame longer than this (a stall, a breakpoint) counts as this long.
    double maxFrameTime() const { return maxFrame_; }
    void setMaxFrameTime(double s) { maxFrame_ = s > 0 ? s : maxFrame_; }
    bool inPhysicsTick() const { return inPhysics_; }

    // Everything the clock carries from frame to frame, so a replay's clock can start where the
    // recorded one stood (a mission's start is hours into a run as easily as at its first frame).
    struct State {
        double gameTime = 0, realTime = 0, frameDelta = 0, realDelta = 0, accumulator = 0;
        float scale = 1, fixedStep = 0.02f;
        double maxFrame = 0.1;
        std::uint64_t frame = 0;
        bool operator==(const State&) const = default;
    };
    State state() const {
        return {gameTime_, realTime_,  frameDelta_, realDelta_, accumulator_,
                scale_,    fixedStep_, maxFrame_,   frame_};
    }
    void setState(const State& s) {
        gameTime_ = s.gameTime, realTime_ = s.realTime, frameDelta_ = s.frameDelta, realDelta_ = s.realDelta;
        accumulator_ = s.accumulator, scale_ = s.scale, fixedStep_ = s.fixedStep, maxFrame_ = s.maxFrame;
        frame_ = s.frame;
    }

    // Engine side: starts a frame of `realDt` seconds and returns how many physics ticks are due.
    int beginFrame(double realDt);
    void setInPhysicsTick(bool on) { inPhysics_ = on; }

private:
    double gameTime_ = 0, realTime_ = 0, frameDelta_ = 0, realDelta_ = 0, accumulator_ = 0;
    float scale_ = 1, fixedStep_ = 0.02f;
    double maxFrame_ = 0.1;
    std::uint64_t frame_ = 0;
    bool inPhysics_ = false;
};

} // namespace engine
