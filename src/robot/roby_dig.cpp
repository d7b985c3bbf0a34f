// Roby, drilling and fuel: a cell worn down and opened, what it yields, the tank and the rescue when it runs
// dry.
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

// ---------------------------------------------------------------- drill and fuel

Cell* Roby::GetDigStartCell(RobyStates stateDig) {
  // The result is the neighbour of the current cell in the drilling direction. Rows grow upward,
  // so from (3, -2) DigLeft gives (2, -2) and DigBottom gives (3, -3). A state outside the four
  // directions leaves x and y alone and yields the robot's own cell.
  int x = iCurX, y = iCurY;
  switch (stateDig) {
    case States::DigLeft:
      --x;
      break;
    case States::DigRight:
      ++x;
      break;
    case States::DigTop:
      // In row 0 this case changes the state instead of looking up a cell, so DigTop must not be
      // used there as a plain query. StartDigging and StartTubeDrive both take the null result as
      // a climb already begun.
      if (iCurY == 0) {
        // Up out of row 0 is how the robot leaves the underground.
        ChangeRobyState(States::MineDriveTop);
        return nullptr;
      }
      ++y;
      break;
    case States::DigBottom:
      --y;
      break;
    default:
      break;
  }
  return ParcelMngr::ins ? ParcelMngr::ins->GetCell(x, y) : nullptr;
}

// Turns a wish to move into drilling, driving or a refusal. True means the move was taken up, and
// is also the answer when there is no cell. False means the drill is off, the cell cannot be dug,
// or a tube has no opening toward the robot.
bool Roby::StartDigging(RobyStates stateDig) {
  Cell* cell = GetDigStartCell(stateDig);
  if (!cell || !cell->cellInfo) {
    // A climb out of row 0 ends up here. The target has to be cleared, because UpdateMineDrive
    // heads for fGroundY only while cellTarget is null.
    cellTarget = nullptr;
    return true;
  }
  const CellInfo& ci = *cell->cellInfo;
  // A filled cell is drilled, even a tube while no ride is on. During a ride the second test lets
  // the robot travel through the pipe instead.
  if (!ci.IsEmpty() && (moveTypeTube == Move::None || !ci.IsTube())) {
    if (!bDrillEnabled) {
      UpdateSprite();
      return false;
    }
    if (!ci.CanDig()) return false;
    cellTarget = cell;
    ChangeRobyState(stateDig);
    gameObject->localPosition = {static_cast<float>(iCurX), static_cast<float>(iCurY),
                                 gameObject->localPosition.z};
    UpdateSprite();
    return true;
  }
  if (ci.IsTube()) {
    const CellInfo::CellSubTypes cst = ci.GetCellSubType();
    // A tube is entered by the side the robot comes from: going left needs an opening on the
    // right, going down needs one on top.
    const bool opening = (stateDig == States::DigLeft && CellInfo::IsRightExists(cst)) ||
                         (stateDig == States::DigRight && CellInfo::IsLeftExists(cst)) ||
                         (stateDig == States::DigTop && CellInfo::IsBottomExists(cst)) ||
                         (stateDig == States::DigBottom && CellInfo::IsTopExists(cst));
    if (!opening) return false;
  }
  ChangeRobyState(DriveOf(stateDig));
  cellTarget = cell;
  return true;
}

void Roby::UpdateDig() {
  UpdateSprite();
  if (!Between(robyState, States::DigLeft, States::DigBottom)) {
    Log::Info("Roby->UpdateDig unhandled state : " + std::to_string(static_cast<int>(robyState)));
    return;
  }
  if (!cellTarget || !cellTarget->cellInfo || !US::ins) return;
  const float dt = engine::Time::deltaTime;
  CellInfo& ci = *cellTarget->cellInfo;
  ci.SetHealth(ci.GetHealth() - dt * US::ins->GetDrillForce(), true);
  cellTarget->UpdateCracks();
  ConsumeFuel(ci.IsMineral() ? dt * US::ins->GetMineralDigginFuelConsuption()
                             : dt * US::ins->GetSoilDigginFuelConsumption());
  // Health of exactly zero keeps the cell closed for another frame; it opens once the value is
  // negative.
  if (ci.GetHealth() >= 0) return;
  const std::string yield = AfterDig(cellTarget, false, true);
  if (!yield.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(yield, 2);
  // cellTarget stays set, so UpdateMineDrive carries the robot into the cell just opened.
  ChangeRobyState(DriveOf(robyState));
  UpdateSprite();
}

// Credits what an opened cell holds and returns the message for the player, its parts joined by
// commas. The mineral is handled before ci.AfterDig and the subtype is read after it, so moving
// that call changes what either step sees.
std::string Roby::AfterDig(Cell* c, bool bBomb, bool bCheckCellForFalling) {
  std::string text;
  if (!c || !c->cellInfo || !US::ins) return text;
  US& us = *US::ins;
  CellInfo& ci = *c->cellInfo;
  auto append = [&text](const std::string& part) { text = text.empty() ? part : text + "," + part; };
  // The record is kept apart from the hold: a mineral counts here even when there is no cargo
  // object or no room.
  if (ci.IsMineral()) us.records.AddMineral(ci.GetCellType());
  if (ci.IsMineral() && cargo) {
    // Warns while the last free slot fills, and when the mineral is lost.
    text = cargo->GetContentCapacity() - cargo->iContentCount < 2 ? kCargoFull
                                                                  : CellInfo::ToString(ci.GetCellType());
    cargo->AddMineral(ci.GetCellType());
  }
  ci.AfterDig();
  c->SetCellInfo(c->cellInfo, c->iCellX, c->iCellY);
  switch (ci.GetCellSubType()) {
    case CellInfo::CellSubTypes::TeleportStone:
      us.AddTeleportStones(1);
      c->ClearSubItem();
      append("Teleport Stone");
      break;
    case CellInfo::CellSubTypes::TeleportStoneGold:
      us.AddTeleportStones(3);
      c->ClearSubItem();
      append("Teleport Stone 3x");
      break;
    case CellInfo::CellSubTypes::GoldKey:
      us.iGoldKeyCount = SaturatingAdd(us.iGoldKeyCount, 1);
      c->ClearSubItem();
      append("Gold Key");
      break;
    case CellInfo::CellSubTypes::SilverKey:
      us.iSilverKeyCount = SaturatingAdd(us.iSilverKeyCount, 1);
      c->ClearSubItem();
      append("Silver Key");
      break;
    case CellInfo::CellSubTypes::CoinBag: {
      // The bounds are a tenth and a fifth of the best sale, with a floor of 10. A best sale of
      // 1000 draws between 100 and 200; one of 30 gives bounds of 3 and 6, so 10 is paid.
      const int n = std::max(10, Services::Draws().Range(us.iBestSale / 10, us.iBestSale / 5));
      us.EarnCoins(n);
      c->ClearSubItem();
      // After another find the message goes on ",<n>coins", without a blank: the game's text.
      text = text.empty() ? std::to_string(n) + " coins" : text + "," + std::to_string(n) + "coins";
      break;
    }
    default: {
      const std::string treasure = CheckCellForTreasure(c, bCheckCellForFalling);
      if (!treasure.empty()) append(treasure);
    }
  }
  if (!bBomb && ParcelMngr::ins) ParcelMngr::ins->CheckCellForFalling(c, true);
  if (ParcelMngr::ins) ParcelMngr::ins->CheckCellAfterReveal(c);
  return text;
}

void Roby::ConsumeFuel(float fConsume) {
  if (!US::ins) return;
  US::ins->SetFuelRem(std::max(0.0f, US::ins->fFuelRem - fConsume));
}

void Roby::CheckFuelRem() {
  if (!US::ins || US::ins->fFuelRem >= 0.001f) return;
  US::ins->SetFuelRem(0);
  // The flag is still false on the first pass, so one empty tank is recorded as one rescue even if
  // this runs again before the robot is moved. It must be read before SetRescueFlag sets it.
  if (!bRescueAfterUpdate) US::ins->records.Rescued(false);
  SetRescueFlag();
  ShowInformation(kOutOfFuel, false);
}

// Arms the rescue, while RescueRoby does the move. AtRest is false as long as the flag is up, so
// closing the fuel message, which lifts the pause, does not yet free the play buttons.
void Roby::SetRescueFlag() {
  SetPaused(true);
  bRescueAfterUpdate = true;
  fRescueShowTimeRem = 1;
}

void Roby::RescueRoby() {
  SetPaused(false);
  robyState = States::Ground;
  // Set straight, the state skips the change that ends a tube ride: a rescue
  // from a ride would leave the next drive at tube speed and burning nothing.
  moveTypeTube = Move::None;
  bRescueAfterUpdate = false;
  gameObject->localPosition = {fStartX, fGroundY, gameObject->localPosition.z};
  // Temporary files stay: the world remains as dug.
  if (ParcelMngr::ins) ParcelMngr::ins->StartGame(false);
  if (cargo) cargo->ClearCargo();
  if (Cam::ins) Cam::ins->SetStartPos(true);
  UpdateCurPos(fStartX, fGroundY);
  UpdateSprite();
  // UpdateOnGround reads this value, so a direction left over from underground would move the
  // robot away from the start at once.
  if (InputMngr::ins) InputMngr::ins->moveType = Move::None;
}

void Roby::CheckFuelLight() {
  if (!US::ins || !imgFuelBg) return;
  // At half a tank or less the lamp blinks, and its white phase shrinks with the fuel: r = 0.25
  // gives 1.01 s of white and 0.1 s of red, r = 0.05 gives 0.21 s of white. Under 0.01 it stays
  // red. The lamp's own green value tells which phase it is in.
  const float r = US::ins->fFuelRem / US::ins->GetFuelCapacity();
  engine::Color& light = imgFuelBg->color;
  const bool red = light.g <= 0.01f;
  const engine::Color white{1, 1, 1, light.a};
  const engine::Color redColor{1, 0, 0, light.a};
  if (r > 0.5f) {
    if (red) light = white;
    return;
  }
  fFuelLightTimeRem -= engine::Time::deltaTime;
  if (fFuelLightTimeRem < 0 && Between(robyState, States::Ready, States::MineDriveTop))
    SoundMngr::PlayFuelWarningSound(3 - 4 * r);
  if (r >= 0.01f && fFuelLightTimeRem < 0) {
    if (red) {
      light = white;
      fFuelLightTimeRem = 4 * r + 0.01f;
    } else {
      light = redColor;
      fFuelLightTimeRem = 0.1f;
    }
  }
  if (r < 0.01f && !red) light = redColor;
}

void Roby::UpdateUiDrill() {
  if (imgDrill) imgDrill->sprite = bDrillEnabled ? spriteDrillEneabled : spriteDrillDisabled;
}

void Roby::BtnDrillClick() {
  if (!MayPress(Button::Drill)) return;
  bDrillEnabled = !bDrillEnabled;
  UpdateUiDrill();
}

// ---------------------------------------------------------------- treasure and cargo

std::string Roby::CheckCellForTreasure(Cell* c, bool bCheckCellForFalling) {
  if (!c || !c->cellInfo || !US::ins) return "";
  US& us = *US::ins;
  const CellInfo::CellSubTypes item = c->cellInfo->GetCellSubType();
  const bool silver = item == CellInfo::CellSubTypes::SilverChest;
  if (!silver && item != CellInfo::CellSubTypes::GoldChest) return "";
  // A reference, so the key taken further down comes off the counter that matches the chest.
  int& keys = silver ? us.iSilverKeyCount : us.iGoldKeyCount;
  // The chest is not cleared on this path, so driving into the cell later, with a key, can still
  // open it.
  if (keys == 0) return silver ? "You Need A Silver Key" : "You Need A Gold Key";
  Random& r = Services::Draws();
  // The floor of 100 keeps early chests worth opening: with no sale yet the bounds are 25 and 50
  // for silver, 50 and 100 for gold.
  const int a = std::max(100, us.iBestSale);
  const int n = silver ? r.Range(a / 4, a / 2) : r.Range(a / 2, a);
  std::string text = std::to_string(n) + " coins";
  us.EarnCoins(n);
  us.records.Add(us.records.iChestsOpened, 1);
  keys -= 1;
  c->ClearSubItem();
  if (r.Range(0, 100) < (silver ? 50 : 75)) {
    const int k = silver ? r.Range(1, 4) : r.Range(1, 6);
    text += ",Teleport Stone " + std::to_string(k) + "X";
    us.AddTeleportStones(k);
  }
  if (r.Range(0, 100) <= (silver ? 24 : 74)) {
    const int m = silver ? r.Range(1, 6) : r.Range(6, 11);
    text += ",Bomb " + std::to_string(m) + "X";
    us.AddBomb(m);
  }
  if (bCheckCellForFalling && ParcelMngr::ins) ParcelMngr::ins->CheckCellForFalling(c, false);
  return text;
}

}  // namespace underdig
