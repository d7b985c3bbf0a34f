#pragma once
#include "platform/engine/coroutine_support.h"

namespace underdig::engine {

// `co_await WaitForSeconds{2.5f};` inside a Routine: goes on in the first
// frame in which at least that much game time has passed since the frame it
// was awaited in. Zero (or less) waits exactly one frame.
struct WaitForSeconds {
  float seconds = 0;

  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(coro::coroutine_handle<Promise> handle) const noexcept {
    handle.promise().Wait(seconds);
  }
  void await_resume() const noexcept {}
};

}  // namespace underdig::engine
