#pragma once
#include "platform/engine/behaviour.h"
#include "platform/engine/vec3.h"

namespace underdig {

namespace engine {
class Camera;
}

// Moves the game camera: glides after the robot a little ahead of it, shakes
// while stones are about to fall, zooms out for the map view.
class Cam : public engine::Behaviour {
 public:
  static Cam* ins;
  static constexpr float kZoomPlay = 2.0f;  ///< orthographic size during play
  static constexpr float kZoomMap = 5.0f;   ///< orthographic size in the map view

  Cam();
  ~Cam() override;

  float fFallingShakeRem = 0;  ///< seconds until the next shake offset
  engine::Vec3 vShakeDelta;    ///< current shake offset; x and y only

  void Awake() override;
  void Update() override;
  // Puts the camera on its target at once; with true also its zoom.
  void SetStartPos(bool bSetOrthographicSize);

 private:
  float ZoomTarget() const;
  void KeepViewInReach();
  engine::Vec3 GetTargetPos();

  engine::Camera* camera_ = nullptr;
};

}  // namespace underdig
