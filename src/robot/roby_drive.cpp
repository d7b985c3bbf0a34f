// Roby, driving underground and riding tubes.
#include "robot/roby.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "ads/flagly_mngr.h"
#include "ads/reelo_ads_mngr.h"
#include "platform/app_visibility.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/saturating.h"
#include "platform/save_status.h"
#include "platform/services.h"
#include "platform/storage_sync.h"
#include "robot/roby_parts.h"
#include "ui/menu_mngr.h"
#include "view/cam.h"
#include "view/sound_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/options_mngr.h"
#include "world/parcel_mngr.h"
#include "world/pause_link.h"
#include "world/us.h"

namespace underdig {

using namespace roby_parts;

// ---------------------------------------------------------------- driving

float Roby::GetMineDriveSpeed() const {
  // moveTypeTube is what tells a ride from ordinary driving, so a value left set after a ride
  // would keep the robot at twenty times its speed.
  return moveTypeTube != Move::None ? fGroundMoveSpeed * 20 : fGroundMoveSpeed;
}

// Moves one frame along a single axis, toward cellTarget or, without one, up to the surface. The
// new position is worked out first, corrected on arrival and written once near the end.
void Roby::UpdateMineDrive() {
  UpdateSprite();
  const engine::Vec3 p = gameObject->localPosition;
  const bool sideways = robyState == States::MineDriveLeft || robyState == States::MineDriveRight;
  const float sign = robyState == States::MineDriveRight || robyState == States::MineDriveTop ? 1.0f : -1.0f;
  // Under half a cell a frame, so an arrival is never stepped over.
  const float step = std::clamp(engine::Time::deltaTime * sign * GetMineDriveSpeed(), -0.49f, 0.49f);
  // The axis not being driven is rounded to its cell in each frame, so no drift builds up across
  // the tunnel.
  float nx = sideways ? p.x + step : static_cast<float>(RoundToCell(p.x));
  float ny = sideways ? static_cast<float>(RoundToCell(p.y)) : p.y + step;
  if (moveTypeTube == Move::None && US::ins)
    ConsumeFuel(engine::Time::deltaTime * US::ins->GetDriveFuelConsumtion());
  if (cellTarget) {
    const float tx = static_cast<float>(cellTarget->iCellX);
    const float ty = static_cast<float>(cellTarget->iCellY);
    bool arrived = false;
    switch (robyState) {
      case States::MineDriveRight:
        // Arrival means passing the centre, not touching it: a robot exactly on the target counts
        // as arrived one frame later.
        arrived = nx > tx;
        break;
      case States::MineDriveLeft:
        arrived = nx < tx;
        break;
      case States::MineDriveTop:
        arrived = ny > ty;
        break;
      default:
        arrived = ny < ty;
    }
    if (arrived) {
      // The old position on the driven axis is enough here, as a step is under half a cell. With
      // the target at 5, a move from 4.7 to 5.1 arrives, and 4.7 rounds to 5.
      if (sideways)
        UpdateCurPos(p.x, ty);
      else
        UpdateCurPos(tx, p.y);
      const std::string treasure = CheckCellForTreasure(cellTarget, true);
      if (!treasure.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(treasure, 2);
      // Only when UpdateReady returns false does the robot settle on the cell centre. Otherwise
      // the position just past the centre stands, so a continued drive does not jerk back.
      if (!UpdateReady()) {
        nx = tx;
        ny = ty;
        ChangeRobyState(States::Ready);
      }
      UpdateSprite();
    }
  } else if (ny >= fGroundY) {
    // Without a target the climb ends at the ground line. This completes the way out that
    // GetDigStartCell begins in row 0.
    ChangeRobyState(States::Ground);
    ny = fGroundY;
    UpdateSprite();
  }
  gameObject->localPosition = {nx, ny, p.z};
  // Measured after any snap to the cell or the ground line, so the overshoot is not counted as
  // distance.
  if (US::ins)
    US::ins->records.AddDistance(std::fabs(nx - p.x) + std::fabs(ny - p.y), moveTypeTube != Move::None);
}

// Tries to begin a ride from the robot's present cell. The old ride is cleared first, so a false
// result leaves moveTypeTube at None. The start cell is stored before the neighbour is tested, so
// it changes even when no ride begins.
bool Roby::StartTubeDrive(InputMngr::MoveTypes moveTypeNew) {
  moveTypeTube = Move::None;
  const engine::Vec3 p = gameObject->WorldPosition();
  UpdateCurPos(p.x, p.y);
  iTubeRideStartX = iCurX;
  iTubeRideStartY = iCurY;
  struct Entry {
    Move move;
    States dig;
    bool (*opening)(CellInfo::CellSubTypes);
    States drive;
  };
  // Each row pairs a direction with the opening on the facing side of the next cell, as in
  // StartDigging: a move to the left needs a right opening.
  static constexpr Entry kEntries[] = {
      {Move::Left, States::DigLeft, &CellInfo::IsRightExists, States::MineDriveLeft},
      {Move::Right, States::DigRight, &CellInfo::IsLeftExists, States::MineDriveRight},
      {Move::Up, States::DigTop, &CellInfo::IsBottomExists, States::MineDriveTop},
      {Move::Bottom, States::DigBottom, &CellInfo::IsTopExists, States::MineDriveBottom}};
  for (const Entry& e : kEntries) {
    if (e.move != moveTypeNew) continue;
    // Must be worked out before GetDigStartCell, which in this case switches to the climb and
    // returns null. Without it the climb would be reported as a failed start.
    const bool leavingRowZero = e.move == Move::Up && iCurY == 0;
    Cell* cell = GetDigStartCell(e.dig);
    if (leavingRowZero) return true;  // already on its way up to the surface
    if (!cell || !cell->cellInfo) return false;
    const CellInfo& ci = *cell->cellInfo;
    if (!e.opening(ci.GetCellSubType())) return false;
    if (!ci.IsEmpty() && !ci.IsTube()) return false;
    // From here UpdateMineDrive moves at ride speed and takes no fuel.
    moveTypeTube = moveTypeNew;
    moveTypeTubeRideStart = moveTypeNew;
    ChangeRobyState(e.drive);
    cellTarget = cell;
    if (MenuMngr::ins) MenuMngr::ins->ShowShortInformation(kFreeTransport, 3);
    return true;
  }
  return false;
}

InputMngr::MoveTypes Roby::GetMoveTypeForTubeDrive(InputMngr::MoveTypes moveTypeIn,
                                                   CellInfo::CellSubTypes cst) {
  using T = CellInfo::CellSubTypes;
  // A piece entered through one opening is left through the other.
  switch (moveTypeIn) {
    // Moving left enters through the right opening, so only pieces with one are listed: TubeLR
    // runs straight on, TubeTR turns up and TubeRB turns down. TubeTB has no way in from there and
    // gives None. The other directions follow the same pattern.
    case Move::Left:
      if (cst == T::TubeLR) return Move::Left;
      if (cst == T::TubeTR) return Move::Up;
      if (cst == T::TubeRB) return Move::Bottom;
      return Move::None;
    case Move::Right:
      if (cst == T::TubeLR) return Move::Right;
      if (cst == T::TubeBL) return Move::Bottom;
      if (cst == T::TubeLT) return Move::Up;
      return Move::None;
    case Move::Up:
      if (cst == T::TubeTB) return Move::Up;
      if (cst == T::TubeRB) return Move::Right;
      if (cst == T::TubeBL) return Move::Left;
      return Move::None;
    case Move::Bottom:
      if (cst == T::TubeTB) return Move::Bottom;
      if (cst == T::TubeTR) return Move::Right;
      if (cst == T::TubeLT) return Move::Left;
      return Move::None;
    default:
      return Move::None;
  }
}

}  // namespace underdig
