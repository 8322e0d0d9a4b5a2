#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the runtime on the main thread.
//
//   kv::Routine Cannon::ShootLoop() {
//       for (;;) { co_await kv::WaitSeconds{1.0 / rate}; canShoot = true; }
//   }
//   shootRoutine = StartRoutine(ShootLoop());
//
// Arguments are copied into the routine's frame; never pass references to locals.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace kv {

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, PhysicsStep, EndOfFrame, NextFrame };

namespace detail {
/// Size-class free lists for coroutine frames, so that a running game does not touch the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double waitSeconds = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = K;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits seconds of game time: stands still while the time scale is 0.
struct WaitSeconds {
    double seconds;
    detail::WaitAwaiter<WaitKind::GameSeconds> operator co_await() const noexcept { return {seconds}; }
};
/// Waits seconds of real time: passes also while the time scale is 0.
struct WaitRealtime {
    double seconds;
    detail::WaitAwaiter<WaitKind::RealSeconds> operator co_await() const noexcept { return {seconds}; }
};
/// Resumes after the next physics step (after its triggers have been reported).
struct WaitPhysicsStep {
    detail::WaitAwaiter<WaitKind::PhysicsStep> operator co_await() const noexcept { return {}; }
};
/// Resumes at the end of this frame, after rendering.
struct WaitEndOfFrame {
    detail::WaitAwaiter<WaitKind::EndOfFrame> operator co_await() const noexcept { return {}; }
};
/// Resumes in the next frame, after its updates.
struct NextFrame {
    detail::WaitAwaiter<WaitKind::NextFrame> operator co_await() const noexcept { return {}; }
};

/// Names one started routine; stays safe to use after the routine has ended.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 means empty
    explicit operator bool() const { return generation != 0; }
};

}  // namespace kv
