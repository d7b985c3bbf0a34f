#pragma once
#include "platform/engine/behaviour.h"
#include "platform/engine/vec3.h"

namespace underdig {

namespace engine {
class UiButton;
}

// Makes a button pulse gently while it can be pressed.
class BtnScale : public engine::Behaviour {
 public:
  float fScaleCur = 1;                                   ///< current scale factor
  float fScaleMax = 1.05f;                               ///< largest scale of the pulse
  float fAnimTime = 10;                                  ///< divisor of the growth rate
  float fScaleAddMult = 1;                               ///< magnitude of the growth rate
  float fScaleAdd = 0;                                   ///< signed growth rate, set at start
  engine::UiButton* btn = nullptr;                       ///< the button on the same object
  static constexpr engine::Vec3 vScaleDefault{1, 1, 1};  ///< a button at rest

  void Start() override;
  void Update() override;
};

}  // namespace underdig
