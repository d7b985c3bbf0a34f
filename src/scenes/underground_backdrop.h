#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class SceneObject;
struct Sprite;
}  // namespace engine

// Fills the view beyond the live parcels with what lies there: grass in the
// surface row and unknown ground below it, never sky. A grid of whole-cell
// tiles around the camera, behind the cells, grown as the view needs.
class UndergroundBackdrop : public engine::Behaviour {
 public:
  const engine::Sprite* grass = nullptr;
  const engine::Sprite* unknown = nullptr;

  void Update() override;

 private:
  engine::SceneObject* Tile(std::size_t index);
  std::vector<engine::SceneObject*> tiles_;
};

}  // namespace underdig
