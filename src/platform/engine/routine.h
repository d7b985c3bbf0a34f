#pragma once
#include <utility>
#include "platform/engine/coroutine_support.h"

#include "platform/engine/wait_for_seconds.h"

namespace underdig::engine {

// A routine that waits and goes on later, written as a C++20 coroutine:
//
//   Routine Music() { for (;;) { Next(); co_await WaitForSeconds{3}; } }
//   StartRoutine(Music());
//
// Behaviour::StartRoutine runs it at once up to its first co_await; the frame
// runner resumes it after the frame's Updates once its wait is over. The
// Routine owns the coroutine frame: dropping it ends the routine.
class Routine {
 public:
  struct promise_type {
    float waitLeft = 0;   ///< seconds still to wait
    long waitFrame = -1;  ///< frame the wait began in; that frame does not count
    bool failed = false;  ///< ended by an exception (logged)

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    void Wait(float seconds) noexcept;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  bool Done() const { return !handle_ || handle_.done(); }

  // Runs the body up to its next co_await (or its end).
  void Resume();
  // Counts one frame of the wait; true when the body may go on this frame.
  bool Due(long frame, float deltaTime);

 private:
  explicit Routine(coro::coroutine_handle<promise_type> handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }

  coro::coroutine_handle<promise_type> handle_;
};

}  // namespace underdig::engine
