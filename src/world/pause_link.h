#pragma once

namespace underdig {

// The game-wide pause, as the world and the robot read and set it; the game
// manager holds it and is ins while it lives.
class PauseLink {
 public:
  static inline PauseLink* ins = nullptr;

  virtual bool IsPaused() const = 0;
  virtual void SetPaused(bool paused) = 0;

  // False while nothing holds the pause.
  static bool Paused() { return ins && ins->IsPaused(); }

 protected:
  ~PauseLink() = default;
};

}  // namespace underdig
