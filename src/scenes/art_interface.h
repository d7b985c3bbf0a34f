#pragma once
#include "platform/engine/sprite.h"

// Pictures of the interface: effects over the world and the HUD icons.
namespace underdig::art {

engine::Image Explosion();
// One-cell frame around the selected cell.
engine::Image CellSelected();
engine::Image IconCoin();
engine::Image IconFuel();
engine::Image IconCargo();
engine::Image IconDrill(bool on);
engine::Image IconBomb();
engine::Image IconTeleport();
engine::Image IconMap();
engine::Image IconPause();
engine::Image IconCargoButton();
// dir: 0 right, 1 down, 2 left, 3 up.
engine::Image IconArrow(int dir);
engine::Image MineralUnknown();

}  // namespace underdig::art
