#pragma once

#include "platform/engine/scene.h"

namespace underdig {

// Builds the parcel template: a "Parcel" object with W x H cell objects in
// rows, each cell with its three picture layers. The cell in column i, row j
// sits at local (i - W/2, H/2 - j), so a parcel placed on its anchor draws
// every cell on its world cell coordinates.
class ParcelPrefab {
 public:
  static engine::SceneObject* Build(engine::Scene& scene, engine::SceneObject* parent, int w, int h);
  // A prefab for the pool: a copy per call.
  static engine::Prefab Make(int w, int h);
};

}  // namespace underdig
