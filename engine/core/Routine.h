#pragma once
// Timed routines: coroutines that belong to a component and wait in game time or frames.
//
//   Routine Blink() { for (;;) { flip(); co_await waitSeconds(0.5); } }
//   startRoutine(Blink());   // runs at once up to the first wait
//
// A wait of seconds counts game time (it stands still at time scale 0); a one-frame wait,
// and a zero-second wait, resume at the next frame. A routine ends with its component.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

namespace detail {
// Routine frames come from fixed blocks kept for them, so starting a routine in play does not
// reach the heap; a frame larger than a block, or one past the last free block, does.
void* allocateRoutineFrame(std::size_t bytes);
void freeRoutineFrame(void* frame, std::size_t bytes) noexcept;
} // namespace detail

class Routine {
public:
    struct promise_type {
        // What the routine waits for after its last suspension: < 0 is the next frame.
        double waitSeconds = -1;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        static void* operator new(std::size_t bytes) { return detail::allocateRoutineFrame(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept {
            detail::freeRoutineFrame(frame, bytes);
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds < 0 ? 0 : seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitSeconds = -1; }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) {
    return {s};
}
inline WaitFrame waitFrame() {
    return {};
}

} // namespace engine
