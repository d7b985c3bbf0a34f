#pragma once
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace underdig::engine {

// A component with game logic. Awake runs when it is added to its object
// (for objects built by a scene builder or a prefab: right after the builder
// returns, in creation order), Start before its first Update, and Update once
// per frame while it is enabled and its object is active in the hierarchy.
// Objects waiting to be destroyed get no further calls.
class Behaviour : public Component {
 public:
  using RoutineId = int;

  ~Behaviour() override;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}

  // Runs r at once up to its first wait; the rest runs on the frame loop while
  // this object is active in the hierarchy (routines pause while it is
  // inactive) and ends when this behaviour is destroyed. 0 when it ended
  // before its first wait.
  RoutineId StartRoutine(Routine r);
  // Ends a routine; safe from inside the routine itself. Unknown ids are ignored.
  void StopRoutine(RoutineId id);
  bool IsRoutineRunning(RoutineId id) const;

  bool Started() const { return started_; }

  // Frame runner: resumes the routines whose wait is over.
  void TickRoutines(long frame, float deltaTime);

 private:
  friend class Scene;
  struct Slot {
    RoutineId id = 0;
    Routine routine;
    bool stopped = false;
  };

  void OnAttach() override;  ///< joins the scene's behaviours
  void Compact();

  std::vector<Slot> routines_;
  RoutineId nextRoutineId_ = 1;
  int runningDepth_ = 0;  ///< routines of this behaviour executing now (nested starts)
  bool started_ = false;
  bool awoken_ = false;
};

}  // namespace underdig::engine
