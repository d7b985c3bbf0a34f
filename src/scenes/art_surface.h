#pragma once
#include "platform/engine/sprite.h"

// Pictures of the surface: the buildings with their signs and the sky behind them.
namespace underdig::art {

engine::Image GasStation();
engine::Image Store();
engine::Image TeleportBase();
engine::Image Bank();
engine::Image Home();
// Pivot height that puts a building's floor (its bottom edge) on the grass top
// when its object stands at the robot's surface height.
float BuildingPivotY(int height);
// The sky behind the surface, 20 units wide, repeating seamlessly left-right.
engine::Image Sky();

}  // namespace underdig::art
