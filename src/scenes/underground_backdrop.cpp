/*
 * Covers the visible part of the ground with a grid of one-unit tiles, laid out afresh on each
 * update from the camera's position and size. Tiles are created when a view first needs them, then
 * reused in row order, and the surplus is hidden, not destroyed.
 */
#include "scenes/underground_backdrop.h"

#include <cmath>
#include <string>

#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/input.h"

namespace underdig {

// Creates tiles up to and including index, so the list has no gaps.
engine::SceneObject* UndergroundBackdrop::Tile(size_t index) {
  while (tiles_.size() <= index) {
    engine::SceneObject* o =
        gameObject->GetScene().CreateObject("backdrop" + std::to_string(tiles_.size()), gameObject);
    auto* sr = o->AddComponent<engine::SpriteRenderer>();
    sr->sortingLayerName = "Sky";
    sr->sortingOrder = 100;  // over the sky, under every cell
    tiles_.push_back(o);
  }
  return tiles_[index];
}

void UndergroundBackdrop::Update() {
  const engine::Camera* cam = engine::Camera::main;
  if (!cam || !cam->gameObject) return;
  const engine::Vec3 c = cam->gameObject->WorldPosition();
  const float w = static_cast<float>(Input::screenWidth());
  // At least 1, because the height divides below.
  const float h = static_cast<float>(std::max(1, Input::screenHeight()));
  const float halfH = std::max(cam->orthographicSize, cam->DrawnOrthographicSize(w, h));
  const float halfW = halfH * w / h;
  // Tiles are centred on whole numbers, hence the extra half. With the camera at y 1.6 and halfH
  // 3.2, y0 is floor(-2.1) = -3 and y1 is capped at 0: four rows. A view wholly above the surface
  // gives y0 > y1 and no tiles.
  const int x0 = static_cast<int>(std::floor(c.x - halfW - 0.5f));
  const int x1 = static_cast<int>(std::ceil(c.x + halfW + 0.5f));
  const int y0 = static_cast<int>(std::floor(c.y - halfH - 0.5f));
  const int y1 = std::min(0, static_cast<int>(std::ceil(c.y + halfH + 0.5f)));
  size_t used = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      engine::SceneObject* t = Tile(used++);
      t->SetActive(true);
      // Local to this object, which therefore has to stay at the origin for tiles to match the
      // cells.
      t->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
      t->GetComponent<engine::SpriteRenderer>()->sprite = y == 0 ? grass : unknown;
    }
  }
  for (size_t i = used; i < tiles_.size(); ++i) tiles_[i]->SetActive(false);
}

}  // namespace underdig
