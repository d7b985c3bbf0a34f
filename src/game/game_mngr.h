#pragma once
#include <cstdint>

#include "platform/engine/behaviour.h"
#include "world/pause_link.h"

namespace underdig {

// Runs the start order of the game scene once and holds the game-wide pause flag.
class GameMngr : public engine::Behaviour, public PauseLink {
 public:
  enum class GameStates : std::int32_t { None = 0, Game = 1 };

  static GameMngr* ins;

  GameMngr();
  ~GameMngr() override;

  GameStates gameState = GameStates::None;  ///< Game once the start order has run
  bool bPaused = false;                     ///< a dialog, menu or animation holds play
  // A new game's world made in the start's one frame, as it once was: for
  // comparing the two ways (tests and benches); play spreads it over frames.
  static bool bStartInOneFrame;

  void Start() override;

  bool IsPaused() const override { return bPaused; }
  void SetPaused(bool paused) override { bPaused = paused; }

 private:
  void RunStartOrder();
  void FinishStartOrder();
};

}  // namespace underdig
