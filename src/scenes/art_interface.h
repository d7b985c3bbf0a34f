#pragma once
#include "platform/engine/sprite.h"

// Pictures of the interface: effects over the world, the HUD icons and the
// frames of buttons and panels.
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
// Frames for nine-slice drawing, 16 x 16 with a 4-pixel border: a button face
// and a panel.
engine::Image UiButtonFace();
engine::Image UiPanelFrame();
// The keyboard focus frame: a ring five art pixels wide, clear inside.
engine::Image UiFocusFrame();
// Key hints: a key cap (nine-slice, border 3) and a round controller face button.
engine::Image KeyCap();
engine::Image PadFace();

}  // namespace underdig::art
