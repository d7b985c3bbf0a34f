/*
 * Moves its object by the input axes each frame, then lets two held keys act on the cell nearest
 * the new position, once a ParcelMngr exists.
 */
#include "scenes/mine_camera_pan.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/input.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"

namespace underdig {

void MineCameraPan::Update() {
  const float step = speed * engine::Time::deltaTime;
  engine::Vec3 p = gameObject->localPosition;
  p.x += Input::GetAxisRaw("Horizontal") * step;
  // Only the upper edge is capped; sideways and downward the view runs free.
  p.y = std::min(p.y + Input::GetAxisRaw("Vertical") * step, maxY);
  gameObject->localPosition = p;
  if (!ParcelMngr::ins) return;
  // The nearest cell on both sides of zero: -2.6 gives -3, where a plain cast would give -2.
  const int x = static_cast<int>(std::lround(p.x));
  const int y = static_cast<int>(std::lround(p.y));
  Cell* centre = ParcelMngr::ins->GetCell(x, y);
  if (Input::GetKey(Key::Space)) ParcelMngr::ins->CheckCellAfterReveal(centre);
  if (Input::GetKey(Key::Enter) && centre && centre->cellInfo && centre->cellInfo->CanDig()) {
    centre->cellInfo->SetRevealed(true, true);
    centre->SetCellEmptyForTeleport(false);
    centre->UpdateCellSprites();
    ParcelMngr::ins->CheckCellAfterReveal(centre);
  }
}

}  // namespace underdig
