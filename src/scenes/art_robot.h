#pragma once
#include "platform/engine/sprite.h"

// Pictures of the mining robot.
namespace underdig::art {

// One frame of the robot facing right, 16 x 16, wheels resting on row 13.
engine::Image Robot(int frame, bool digging);

}  // namespace underdig::art
