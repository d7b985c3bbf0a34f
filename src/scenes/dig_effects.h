#pragma once
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class SceneObject;
struct Sprite;
}  // namespace engine

// Small life at the robot's work: dust trickles from the face while the
// drill wears a cell down, and a glint flashes when a mineral goes into the
// hold. Pictures only; it reads the game and changes nothing in it.
class DigEffects : public engine::Behaviour {
 public:
  std::vector<const engine::Sprite*> listSpriteDust;  ///< dust frames, played in turn
  engine::SceneObject* goDust = nullptr;              ///< shows the dust (a SpriteRenderer)
  engine::SceneObject* goFlash = nullptr;             ///< shows the glint (a SpriteRenderer)

  static constexpr float kDustFrameTime = 0.08f;  ///< seconds per dust frame
  static constexpr float kFlashTime = 0.3f;       ///< seconds a glint lasts

  void Update() override;

 private:
  bool started_ = false;
  int cargo_ = 0;
  float dustTime_ = 0;
  float flashRem_ = 0;
};

}  // namespace underdig
