#pragma once
#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class UiText;
}

// Coins count up in the HUD: when the coins grow, the counter runs from the
// old number to the new one over kCountTime, quickly at first. Spent coins
// show at once. Only the text shown changes; the coins are the profile's.
class CoinCounter : public engine::Behaviour {
 public:
  engine::UiText* txCoinCount = nullptr;  ///< the HUD's coin text (the robot's txCoinCount)

  static constexpr float kCountTime = 0.6f;  ///< seconds a count-up takes

  // The number shown a fraction 0..1 of the way from `from` to `to`.
  static int Shown(int from, int to, float fraction);

  void Update() override;

 private:
  bool started_ = false;
  int from_ = 0, to_ = 0;
  float elapsed_ = 0;
  bool counting_ = false;
};

}  // namespace underdig
