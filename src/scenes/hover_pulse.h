#pragma once
#include "platform/engine/behaviour.h"

namespace underdig {

// Makes a UI control breathe while the pointer rests on it: its object's
// scale swings gently above 1 and settles back when the pointer leaves.
class HoverPulse : public engine::Behaviour {
 public:
  float amplitude = 0.08f;  ///< largest extra scale, fraction of the size
  float frequency = 1.5f;   ///< swings per second
  float settleRate = 8.0f;  ///< per second; how fast the scale returns to 1

  void Update() override;
  bool Hovered() const { return hovered_; }

 private:
  float phase_ = 0;  ///< radians
  bool hovered_ = false;
};

}  // namespace underdig
