#pragma once
#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class SceneObject;
}

// Keeps three sky pictures side by side around the robot, so the sky never ends.
class SkyMngr : public engine::Behaviour {
 public:
  static SkyMngr* ins;

  SkyMngr();
  ~SkyMngr() override;

  engine::SceneObject* goSky = nullptr;       ///< the middle picture
  engine::SceneObject* goSkyLeft = nullptr;   ///< to its left
  engine::SceneObject* goSkyRight = nullptr;  ///< to its right

  void StartGame();
  void Update() override;
  // The width of the scene's pictures, world units.
  void SetSkyWidth(float w) { fSkyWidth = w; }

 private:
  void UpdateSky();

  float fSkyWidth = 20;  ///< world units per picture
};

}  // namespace underdig
