#pragma once

#include "platform/engine/behaviour.h"

namespace underdig {

// Pans the camera over the world with the arrow keys (the input axes), so the
// terrain can be looked at while nothing else moves the camera. Holding Space
// reveals the cells around the view's centre, as opening a cell there would:
// below the start row everything is unknown until something opens it.
// Holding Enter digs out the cell at the view's centre (and reveals around
// it), so tunnels can be looked at before the robot digs them.
class MineCameraPan : public engine::Behaviour {
 public:
  float speed = 12.0f;  ///< world units per second
  float maxY = 2.0f;    ///< highest camera y: a little sky above the grass

  void Update() override;
};

}  // namespace underdig
