#pragma once
// Where a frame's time goes, phase by phase, when profiling is on (salvo --profile).
#include <array>
#include <chrono>
#include <cstdint>

namespace engine {

enum class FramePhase : std::uint8_t {
    Input,
    SceneLoad,
    Starts,
    PhysicsTicks,
    PhysicsStep,
    Contacts,
    Ui,
    FrameTicks,
    Scheduled,
    LateWork,
    Gui,
    Render,
    Destruction,
    Count
};

const char* framePhaseName(FramePhase p);

struct FrameProfile {
    std::array<double, std::size_t(FramePhase::Count)> seconds{};
    double total() const {
        double t = 0;
        for (double s : seconds) t += s;
        return t;
    }
};

// Adds the time from its creation (or the last lap) to a phase; costs nothing when `on` is false.
class PhaseTimer {
public:
    PhaseTimer(FrameProfile& p, bool on) : profile_(p), on_(on) {
        if (on_) last_ = std::chrono::steady_clock::now();
    }
    void lap(FramePhase phase) {
        if (!on_) return;
        auto now = std::chrono::steady_clock::now();
        profile_.seconds[std::size_t(phase)] += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

private:
    FrameProfile& profile_;
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

} // namespace engine
