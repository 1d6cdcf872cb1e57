// Routines: C++20 coroutines started by a behaviour. A routine's body `co_await`s one of the
// waits below; the runtime resumes it once per frame, after the updates, when the wait is
// over. Parameters are taken by value: the coroutine frame outlives the caller's references.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Routine;

namespace detail {

enum class WaitKind { None, Seconds, NextFrame, Condition };

// What a suspended routine waits for. Seconds and frames are stamped when it suspends.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double resumeAt = 0.0;  // scaled time, seconds
    int64_t suspendedFrame = 0;
    std::function<bool()> condition;
};

void StampWait(RoutineWait& wait, WaitKind kind, double seconds);

}  // namespace detail

// The return type of every routine body.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        detail::RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle) {
            handle.destroy();
        }
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle released = handle;
        handle = {};
        return released;
    }

private:
    explicit Routine(Handle handle) : handle(handle) {}
    Handle handle;
};

// Identifies a started routine; awaiting it waits until that routine has ended.
struct RoutineHandle {
    uint64_t id = 0;  // 0: no routine
    bool IsRunning() const;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
template <detail::WaitKind Kind>
struct TimedAwaiter {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const {
        StampWait(handle.promise().wait, Kind, seconds);
    }
    void await_resume() const noexcept {}
};

struct ConditionAwaiter {
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle handle) {
        StampWait(handle.promise().wait, WaitKind::Condition, 0.0);
        handle.promise().wait.condition = std::move(condition);
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once `seconds` of scaled time have passed; zero resumes in the next frame.
inline detail::TimedAwaiter<detail::WaitKind::Seconds> WaitForSeconds(float seconds) {
    return {seconds};
}

// Resumes in the next frame.
inline detail::TimedAwaiter<detail::WaitKind::NextFrame> NextFrame() {
    return {};
}

// Tests `condition` once per frame from the next frame on; resumes when it holds.
inline detail::ConditionAwaiter WaitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

// Waits for anything that can say it is finished (a tween, an advert, a routine): `waitable`
// is copied and asked `IsDone()` once per frame.
template <class Waitable>
detail::ConditionAwaiter WaitFor(Waitable waitable) {
    return {[waitable]() { return waitable.IsDone(); }};
}

inline detail::ConditionAwaiter operator co_await(RoutineHandle routine) {
    return {[routine]() { return !routine.IsRunning(); }};
}

}  // namespace engine
