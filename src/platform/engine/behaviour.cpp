#include "platform/engine/behaviour.h"

#include <algorithm>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"

namespace underdig::engine {

Behaviour::~Behaviour() = default;

void Behaviour::OnAttach() { gameObject->GetScene().AddBehaviour(this); }

namespace {
struct Depth {
  int& depth;
  explicit Depth(int& d) : depth(d) { ++depth; }
  ~Depth() { --depth; }
};
}  // namespace

Behaviour::RoutineId Behaviour::StartRoutine(Routine r) {
  if (r.Done()) return 0;
  RoutineId id = nextRoutineId_++;
  routines_.push_back(Slot{id, std::move(r), false});
  {
    Depth d(runningDepth_);
    // The body may start further routines and grow the vector: find by id.
    Routine* routine = &routines_.back().routine;
    routine->Resume();
  }
  Compact();
  return IsRoutineRunning(id) ? id : 0;
}

void Behaviour::StopRoutine(RoutineId id) {
  for (auto& slot : routines_)
    if (slot.id == id) slot.stopped = true;
  Compact();
}

bool Behaviour::IsRoutineRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [id](const Slot& s) { return s.id == id && !s.stopped && !s.routine.Done(); });
}

void Behaviour::TickRoutines(long frame, float deltaTime) {
  if (routines_.empty()) return;
  {
    Depth d(runningDepth_);
    // Routines started during this pass wait for the next frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
      Slot& slot = routines_[i];
      if (slot.stopped) continue;
      if (slot.routine.Due(frame, deltaTime)) routines_[i].routine.Resume();
    }
  }
  Compact();
}

void Behaviour::Compact() {
  // A coroutine frame must not be destroyed while any routine of this
  // behaviour is executing: that one might be it.
  if (runningDepth_ > 0) return;
  std::erase_if(routines_, [](const Slot& s) { return s.stopped || s.routine.Done(); });
}

}  // namespace underdig::engine
