#pragma once
#include <cstdint>
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

class Cell;
class EffectVoices;

// Hears what the robot does and plays its sound: it looks at the game each
// frame (the robot's state, the hold, the coins, the keys, the loose
// stones, the pressed button) and cues the effect for what changed. It only
// reads the game, so the game plays the same with it or without it.
// World sounds sit left or right by their x beside the robot.
class EffectCues : public engine::Behaviour {
 public:
  EffectVoices* voices = nullptr;  ///< set by the scene

  static constexpr float kBiteTime = 0.16f;  ///< seconds between drill bites
  static constexpr float kClankTime = 0.4f;  ///< seconds between clanks against stone
  static constexpr float kPanCells = 8.0f;   ///< cells to the side at which a sound is fully left or right

  // Pan for a sound at world x heard from the robot at robotX.
  static float PanOf(float x, float robotX);

  void Update() override;

 private:
  struct Loose {
    Cell* cell;
    int x, y;
    float remaining;
  };
  void Snapshot();

  bool started_ = false;
  int coins_ = 0, cargo_ = 0, keys_ = 0, stones_ = 0;
  int state_ = 0;
  bool rescue_ = false;
  bool tube_ = false;
  float x_ = 0, y_ = 0;
  float biteIn_ = 0, clankIn_ = 0;
  float sinceRide_ = 1;  ///< seconds since the last tube ride ended
  std::uint64_t presses_ = 0;
  std::vector<Loose> loose_;
};

}  // namespace underdig
