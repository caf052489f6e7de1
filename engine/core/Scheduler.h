#pragma once
// Delayed calls and timed routines, both owned by components and measured in game time.
#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class Component;
class OpInfo;
class Clock;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // period < 0: once.
    void call(Component& c, const OpInfo& op, double delay, double period = -1);
    // Cancels the component's calls to `op`, or all of them when op is null.
    void cancel(const Component& c, const OpInfo* op = nullptr);
    std::size_t pendingCalls() const { return calls_.size(); }
    // Forgets the calls of components that are gone. They would be skipped when due anyway;
    // after a scene change there can be thousands, waiting minutes, so they go at once.
    void dropEnded();
    // The most calls that may wait at once; past it a new call is dropped with one log line.
    // A scene that files calls every frame tick and is frozen for hours cannot exhaust memory.
    static constexpr std::size_t kMaxPendingCalls = 1 << 20;
    void setCallLimit(std::size_t n) { limit_ = n; }
    std::size_t callLimit() const { return limit_; }

    void start(Component& c, Routine routine);
    void stopRoutines(const Component& c);
    std::size_t runningRoutines() const { return sleepers_.size(); }

    // Runs the delayed calls that are due, then the routines that are due. Work scheduled
    // while this runs waits for the next frame.
    void runDue();

private:
    struct Call {
        double due;
        std::uint64_t seq;
        double period;
        ObjectRef owner;
        Component* component;
        const OpInfo* op;
    };
    struct Sleeper {
        Routine::Handle handle;
        ObjectRef owner;
        Component* component;
        double due;          // game time, for waits of seconds
        std::uint64_t frame; // frame in which it went to sleep
        bool frameWait;
    };
    static bool later(const Call& a, const Call& b) {
        return a.due > b.due || (a.due == b.due && a.seq > b.seq);
    }
    void push(Call c);
    // Resumes a routine and files it again, or finishes it.
    void resume(Sleeper s);

    const Clock& clock_;
    std::vector<Call> calls_; // min-heap on (due, seq)
    std::vector<Sleeper> sleepers_;
    std::vector<Sleeper> due_;        // reused each frame
    std::vector<Call> deferredCalls_; // likewise
    std::uint64_t seq_ = 0;
    std::size_t limit_ = kMaxPendingCalls;
    bool warnedFull_ = false;
};

} // namespace engine
