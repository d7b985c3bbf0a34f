#pragma once
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class SceneObject;
struct Sprite;
}  // namespace engine
class Cell;

// Shows which stone is about to fall: while a stone counts down to its drop
// it wobbles one art pixel either way, faster as the drop nears, and dust
// trickles from under it. It only moves the stone's pictures and shows dust;
// when and how stones fall stays the parcel window's business.
class StoneWobble : public engine::Behaviour {
 public:
  std::vector<const engine::Sprite*> listSpriteDust;  ///< dust frames, played in turn
  std::vector<engine::SceneObject*> listGoDust;       ///< dust holders, one per wobbling stone at most

  static constexpr float kShift = 1.0f / 16.0f;   ///< world units: one art pixel
  static constexpr float kDustFrameTime = 0.12f;  ///< seconds per dust frame
  // Wobbles per second with `remaining` seconds left before the drop: 2 at
  // the start, 12 at the drop.
  static float Frequency(float remaining);

  void Update() override;

 private:
  struct Shaking {
    Cell* cell = nullptr;
    float phase = 0;  ///< wobbles done, fraction counts
    float dustTime = 0;
    engine::SceneObject* dust = nullptr;
    bool seen = false;
  };
  void Place(Shaking& s, float shift);
  void Release(Shaking& s);

  std::vector<Shaking> shaking_;
};

}  // namespace underdig
