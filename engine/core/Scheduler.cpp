#include "engine/core/Scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/ComponentType.h"
#include "engine/core/Log.h"

namespace engine {

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {
    // Room for a busy battle's work, made before the first frame rather than grown during one:
    // a fly-by files a call every frame tick, each waiting 6 s, and they pile up while the
    // game stands still (two minutes of frame ticks).
    calls_.reserve(8192);
    deferredCalls_.reserve(64);
    sleepers_.reserve(64);
    due_.reserve(64);
}

Scheduler::~Scheduler() {
    // Routines gave up their handles on release(), so the suspended frames are freed here.
    for (auto& s : sleepers_) s.handle.destroy();
}

void Scheduler::push(Call c) {
    if (calls_.size() >= limit_) {
        if (!warnedFull_) {
            log::warning("scheduler: " + std::to_string(limit_) +
                         " delayed calls pending; dropping new ones (first dropped: " + c.op->name + ")");
            // Never reset, so a full queue is reported once in the scheduler's lifetime.
            warnedFull_ = true;
        }
        return;
    }
    calls_.push_back(c);
    // The standard heap keeps its largest element in front; comparing with later puts the earliest
    // call there.
    std::push_heap(calls_.begin(), calls_.end(), later);
}

void Scheduler::call(Component& c, const OpInfo& op, double delay, double period) {
    push({clock_.nowPrecise() + std::max(0.0, delay), seq_++, period, ObjectRef(&c.object()), &c, &op});
}

void Scheduler::cancel(const Component& c, const OpInfo* op) {
    auto n = std::erase_if(calls_, [&](const Call& x) { return x.component == &c && (!op || x.op == op); });
    // Erasing from the middle breaks the heap order, so it is rebuilt.
    if (n) std::make_heap(calls_.begin(), calls_.end(), later);
}

void Scheduler::dropEnded() {
    auto n = std::erase_if(calls_, [](const Call& x) { return !x.owner.exists(); });
    if (n) std::make_heap(calls_.begin(), calls_.end(), later);
}

void Scheduler::start(Component& c, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    // The zeros are placeholders; resume() fills in the due time and frame if the routine waits
    // again.
    resume({h, ObjectRef(&c.object()), &c, 0, 0, true});
}

void Scheduler::resume(Sleeper s) {
    s.handle.resume();
    // The routine may have destroyed its own object while it ran.
    if (s.handle.done() || !s.owner.exists()) {
        // A finished routine stays suspended at its final point, so its frame must be destroyed
        // explicitly.
        s.handle.destroy();
        return;
    }
    double wait = s.handle.promise().waitSeconds;
    s.frameWait = wait < 0;
    s.due = clock_.nowPrecise() + std::max(0.0, wait);
    s.frame = clock_.frame();
    sleepers_.push_back(s);
}

void Scheduler::stopRoutines(const Component& c) {
    std::erase_if(sleepers_, [&](Sleeper& s) {
        if (s.component != &c) return false;
        s.handle.destroy();
        return true;
    });
}

void Scheduler::runDue() {
    const double now = clock_.nowPrecise();
    const std::uint64_t frame = clock_.frame();

    // Delayed calls, in due order; those filed during this pass have a later seq and wait.
    const std::uint64_t seqLimit = seq_;
    std::vector<Call>& deferred = deferredCalls_;
    deferred.clear();
    while (!calls_.empty() && calls_.front().due <= now + 1e-9) {
        std::pop_heap(calls_.begin(), calls_.end(), later);
        Call c = calls_.back();
        calls_.pop_back();
        if (c.seq >= seqLimit) {
            deferred.push_back(c);
            continue;
        }
        if (!c.owner.exists()) continue; // ended with its component
        if (c.period >= 0) push({c.due + c.period, seq_++, c.period, c.owner, c.component, c.op});
        c.op->invoke(*c.component, {});
    }
    for (auto& c : deferred) {
        calls_.push_back(c);
        std::push_heap(calls_.begin(), calls_.end(), later);
    }

    // Routines: a routine never resumes in the frame in which it went to sleep.
    due_.clear();
    std::erase_if(sleepers_, [&](Sleeper& s) {
        if (!s.owner.exists()) {
            s.handle.destroy();
            return true;
        }
        if (s.frame >= frame) return false;
        if (!s.frameWait && s.due > now + 1e-9) return false;
        due_.push_back(s);
        return true;
    });
    for (std::size_t i = 0; i < due_.size(); ++i) {
        Sleeper s = due_[i];
        if (!s.owner.exists()) {
            s.handle.destroy();
            continue;
        }
        resume(s);
    }
}

} // namespace engine
