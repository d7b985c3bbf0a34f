#pragma once
#include "platform/engine/vec3.h"

namespace underdig {

// Where the map view asks the camera to glide: the map's input fills it in
// (its folder lies above the camera's) and is ins while it lives.
class MapTarget {
 public:
  static inline MapTarget* ins = nullptr;

  bool bCamUseMapTarget = false;  ///< the camera glides to vMapTarget
  engine::Vec3 vMapTarget;        ///< selected cell x, y and the camera's depth

 protected:
  ~MapTarget() = default;
};

}  // namespace underdig
