#include "platform/engine/routine.h"

#include <exception>
#include <string>

#include "platform/engine/time.h"
#include "platform/log.h"

namespace underdig::engine {

namespace {
// Float countdowns of whole frame times miss zero by rounding; a wait of 3 s
// at 60 fps must end on frame 180, not 181.
constexpr float kWaitSlack = 1e-4f;
}  // namespace

void Routine::promise_type::unhandled_exception() noexcept {
  failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine:Resume : ended by exception : ") + e.what());
  } catch (...) {
    Log::Error("Routine:Resume : ended by an unknown exception");
  }
}

void Routine::promise_type::Wait(float seconds) noexcept {
  waitLeft = seconds;
  waitFrame = Time::frameCount;
}

void Routine::Resume() {
  // Copy first: the body may start other routines, and the vector holding
  // this Routine may move while it runs.
  auto handle = handle_;
  if (handle && !handle.done()) handle.resume();
}

bool Routine::Due(long frame, float deltaTime) {
  if (Done()) return false;
  auto& promise = handle_.promise();
  if (promise.waitFrame == frame) return false;
  promise.waitFrame = frame;
  promise.waitLeft -= deltaTime;
  return promise.waitLeft <= kWaitSlack;
}

}  // namespace underdig::engine
