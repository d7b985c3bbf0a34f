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

Roby* Roby::ins = nullptr;

namespace {
using States = Roby::RobyStates;
using Move = InputMngr::MoveTypes;

bool Paused() { return PauseLink::Paused(); }
void SetPaused(bool paused) {
  if (PauseLink::ins) PauseLink::ins->SetPaused(paused);
}
Move MoveType() { return InputMngr::ins ? InputMngr::ins->moveType : Move::None; }
bool Between(States s, States lo, States hi) { return s >= lo && s <= hi; }
// The driving state that follows a drilling state in the same direction.
States DriveOf(States dig) {
  switch (dig) {
    case States::DigLeft:
      return States::MineDriveLeft;
    case States::DigRight:
      return States::MineDriveRight;
    case States::DigTop:
      return States::MineDriveTop;
    default:
      return States::MineDriveBottom;
  }
}
void Show(engine::UiButton* b, bool shown) {
  if (b && b->gameObject) b->gameObject->SetActive(shown);
}
}  // namespace

Roby::Roby() {
  assert(!ins);
  ins = this;
  RobotLink::ins = this;
  US::hud = this;
}

Roby::~Roby() {
  // The hum belongs to the robot; the sound manager outlives the scene.
  if (ins == this) SoundMngr::PauseEngineSound();
  if (ins == this) ins = nullptr;
  if (RobotLink::ins == this) RobotLink::ins = nullptr;
  if (US::hud == this) US::hud = nullptr;
}

void Roby::CounterChanged(US::Counter counter) {
  switch (counter) {
    case US::Counter::Coins:
      UpdateUiCoinCount();
      break;
    case US::Counter::Fuel:
      UpdateUiFuelRem();
      break;
    case US::Counter::Hold:
      UpdateUiCargoRemCount();
      break;
  }
}

void Roby::StoneLanded(const Cell& cell) {
  const Cell* d = &cell;
  const engine::Vec3 r = gameObject->WorldPosition();
  // A robot on its way into the landing cell is under the stone as well:
  // tested by its centre alone it would drive on into the rock.
  const bool entering = cellTarget == d && robyState >= RobyStates::MineDriveLeft &&
                        robyState <= RobyStates::MineDriveTop &&
                        std::fabs(r.x - static_cast<float>(d->iCellX)) < 1.0f &&
                        std::fabs(r.y - static_cast<float>(d->iCellY)) < 1.0f;
  if (entering || ParcelMngr::IsInCell(d->iCellX, d->iCellY, r.x, r.y)) {
    // One rescue, however many stones land before it.
    if (US::ins && !bRescueAfterUpdate) US::ins->records.Rescued(true);
    SetRescueFlag();
    ShowInformation(ParcelMngr::kCrushedInformation, false);
    OptionsMngr::Rumble(0.9f, 0.4f);
  }
}

void Roby::Awake() {
  sr_ = gameObject->GetComponent<engine::SpriteRenderer>();
  if (goBombExplode) srBombExplode = goBombExplode->GetComponent<engine::SpriteRenderer>();
}

void Roby::StartGame() {
  PlayEngineSound(fSndEnginePitchReady, fSndEngineVolumeReady);
  moveTypeTube = Move::None;
  if (goBombExplode) goBombExplode->SetActive(false);
  bRescueAfterUpdate = false;
  UpdateUiCoinCount();
  UpdateUiFuelRem();
  bDrillEnabled = true;
  cargo = std::make_unique<Cargo>();
  UpdateUiCargoRemCount();
  ChangeRobyState(States::Ground);
  iSpriteCur = 0;
  fSpriteAnimRem = fSpriteAnimTotal;
  gameObject->localPosition = {fStartX, fGroundY, gameObject->localPosition.z};
  UpdateUiDrill();
}

void Roby::ChangeRobyState(RobyStates robyStateNew) {
  if (robyStateNew == States::Ground || robyStateNew == States::Ready) moveTypeTube = Move::None;
  if (robyState == States::Map && InputMngr::ins) InputMngr::ins->MapClearSelectedCell();
  if (robyStateNew == States::Map && InputMngr::ins) {
    const engine::Vec3 p = gameObject->WorldPosition();
    UpdateCurPos(p.x, p.y);
    Cell* cell = ParcelMngr::ins ? ParcelMngr::ins->GetCell(iCurX, iCurY) : nullptr;
    if (cell)
      InputMngr::ins->MapSetSelectedCell(cell, iCurX, iCurY);
    else
      InputMngr::ins->MapClearSelectedCell();
  }
  if (robyStateNew == States::Ground) {
    lastRobyState = robyState;
    robyState = States::Ground;
    ShowAds(false);
    return;
  }
  Show(btnAction, false);
  lastRobyState = robyState;
  robyState = robyStateNew;
  if (robyStateNew < States::Map) {
    ShowAds(false);
    return;
  }
  if (robyStateNew == States::BombExplodeAnim) {
    fBombExploadeAnimRem = fBompExloadeAnimTime;
    if (goBombExplode) {
      goBombExplode->localScale = {1, 1};
      const engine::Vec3 p = gameObject->WorldPosition();
      goBombExplode->SetWorldPosition(p);
      goBombExplode->SetActive(true);
    }
    SetPaused(true);
    return;
  }
  ShowAds(true);
}

void Roby::Update() {
  ShowSaveOutcome();
  if (AppVisibility::HiddenThisFrame()) BtnPauseClick();  // does nothing unless play runs
  const bool paused = Paused();
  // Time in the mine counts as played, all but the pause menu's.
  if (US::ins && robyState != States::MenuPause) US::ins->records.AddSeconds(engine::Time::deltaTime);
  if (btnMap)
    btnMap->interactable =
        robyState == States::Map || (!paused && (robyState == States::Ground || robyState == States::Ready));
  UpdateTutorial();
  if (!US::ins || US::ins->iTutorialNo < 4) return;
  if (robyState == States::MenuBank && MenuMngr::ins) MenuMngr::ins->UpdateBankMenu();
  if (robyState == States::BombExplodeAnim) {
    UpdateBombExplodeAnim();
    return;
  }
  if (bRescueAfterUpdate) {
    SetPaused(true);
    fRescueShowTimeRem -= engine::Time::deltaTime;
    if (fRescueShowTimeRem <= 0) RescueRoby();
    return;
  }
  CheckFuelLight();
  UpdateUiBomb();
  UpdateTeleportButton();
  if (Paused()) {
    PauseEngineSound();
    return;
  }
  const engine::Vec3 p = gameObject->WorldPosition();
  UpdateCurPos(p.x, p.y);
  switch (robyState) {
    case States::Ground:
      UpdateOnGround();
      break;
    case States::Ready:
      PlayEngineSound(fSndEnginePitchReady, fSndEngineVolumeReady);
      UpdateReady();
      break;
    case States::DigLeft:
    case States::DigRight:
    case States::DigTop:
    case States::DigBottom:
      PlayEngineSound(fSndEnginePitchMining, fSndEngineVolumeMining);
      UpdateDig();
      CheckFuelRem();
      break;
    case States::MineDriveLeft:
    case States::MineDriveRight:
    case States::MineDriveBottom:
    case States::MineDriveTop:
      PlayEngineSound(fSndEnginePitchDrive, fSndEngineVolumeDrive);
      UpdateMineDrive();
      CheckFuelRem();
      break;
    default:
      PauseEngineSound();
  }
}

void Roby::UpdateTutorial() {
  if (!US::ins || US::ins->iTutorialNo > 3 || Paused()) return;
  US& us = *US::ins;
  ++us.iTutorialNo;
  switch (us.iTutorialNo) {
    case 0:
      ShowInformation(kTutorial0, false);
      robyState = States::Tutorial;
      break;
    case 1:
      ShowInformation(kTutorial1, false);
      robyState = States::Tutorial;
      break;
    case 2:
      ShowInformation(kTutorial2, false);
      robyState = States::Tutorial;
      break;
    case 3:
      ShowInformation(kTutorial3, false);
      robyState = States::Ground;
      break;
    default:
      us.iTutorialNo = 4;
      us.SaveGame();
      ChangeRobyState(States::Ground);
  }
}

int Roby::RoundToCell(float v) {
  // Past the int range a position still names a cell: the last one.
  const double r = std::nearbyint(static_cast<double>(v));
  if (std::isnan(r)) return 0;
  return static_cast<int>(
      std::clamp<double>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Roby::CellRowOf(float y) const { return y > fGroundY / 2 ? 1 : RoundToCell(y); }

void Roby::UpdateCurPos(float x, float y) {
  iCurX = RoundToCell(x);
  iCurY = CellRowOf(y);
  if (US::ins) {
    // Rows below the surface; the depth of row INT_MIN is one past int.
    US::ins->iMaxDeep = std::max(US::ins->iMaxDeep, Saturate(std::abs(std::int64_t{iCurY})));
    US::ins->records.SetDeepest(Saturate(-std::int64_t{iCurY}));
  }
  SetText(txCurPos, std::to_string(iCurX) + "," + std::to_string(iCurY));
}

bool Roby::CheckSpriteAnim() {
  fSpriteAnimRem -= engine::Time::deltaTime;
  if (fSpriteAnimRem >= 0) return false;
  fSpriteAnimRem = fSpriteAnimTotal;
  return true;
}

void Roby::UpdateSprite() {
  const bool tick = CheckSpriteAnim();
  if (robyState >= States::Map) return;
  const Move move = MoveType();
  if (robyState == States::Ready && move == Move::None) return;
  const std::vector<const engine::Sprite*>* list = &listSpriteDriveSide;
  float sx = 1, sy = 1;
  switch (robyState) {
    case States::Ground:
      sx = move == Move::Right ? 1.0f : -1.0f;
      break;
    case States::Ready:
      if (move == Move::Up || move == Move::Bottom) list = &listSpriteDrive;
      sx = move == Move::Left ? -1.0f : 1.0f;
      sy = move == Move::Up ? -1.0f : 1.0f;
      break;
    case States::DigLeft:
    case States::DigRight:
      list = &listSpriteDigSide;
      sx = robyState == States::DigLeft ? -1.0f : 1.0f;
      break;
    case States::DigTop:
    case States::DigBottom:
      list = &listSpriteDig;
      sy = robyState == States::DigTop ? -1.0f : 1.0f;
      break;
    case States::MineDriveLeft:
    case States::MineDriveRight:
      sx = robyState == States::MineDriveLeft ? -1.0f : 1.0f;
      break;
    default:  // MineDriveBottom, MineDriveTop
      list = &listSpriteDrive;
      sy = robyState == States::MineDriveTop ? -1.0f : 1.0f;
  }
  gameObject->localScale = {sx, sy};
  if (list->empty()) return;
  if (tick && ++iSpriteCur > static_cast<int>(list->size()) - 1) iSpriteCur = 0;
  // The lists are the same length; the guard keeps a short one from being read past its end.
  if (iSpriteCur >= static_cast<int>(list->size())) iSpriteCur = 0;
  if (sr_) sr_->sprite = (*list)[static_cast<size_t>(iSpriteCur)];
}

bool Roby::UpdateReady() {
  if (moveTypeTube != Move::None) {
    const engine::Vec3 p = gameObject->WorldPosition();
    UpdateCurPos(p.x, p.y);
    Cell* here = ParcelMngr::ins ? ParcelMngr::ins->GetCell(iCurX, iCurY) : nullptr;
    if (here && here->cellInfo && InputMngr::ins) {
      const Move out = GetMoveTypeForTubeDrive(moveTypeTube, here->cellInfo->GetCellSubType());
      if (iCurX == iTubeRideStartX && iCurY == iTubeRideStartY && out == moveTypeTubeRideStart) {
        // Back where it set out and leaving the same way: a closed ring, which
        // would carry the robot round for ever. It ends here as at a tube's
        // end. A lasso passes its start cell the other way and rides on.
        moveTypeTube = Move::None;
        InputMngr::ins->moveType = Move::None;
        return false;
      }
      InputMngr::ins->moveType = out;
      moveTypeTube = out;
    }
  }
  struct Way {
    Move move;
    States dig;
  };
  static constexpr Way kWays[] = {{Move::Bottom, States::DigBottom},
                                  {Move::Up, States::DigTop},
                                  {Move::Left, States::DigLeft},
                                  {Move::Right, States::DigRight}};
  const Move move = MoveType();
  for (const Way& w : kWays) {
    if (w.move != move) continue;
    if (moveTypeTube == Move::None) {
      Cell* next = GetDigStartCell(w.dig);
      if (next && next->cellInfo && next->cellInfo->IsTube()) return StartTubeDrive(w.move);
    }
    return StartDigging(w.dig);
  }
  return false;
}

// ---------------------------------------------------------------- drill and fuel

Cell* Roby::GetDigStartCell(RobyStates stateDig) {
  int x = iCurX, y = iCurY;
  switch (stateDig) {
    case States::DigLeft:
      --x;
      break;
    case States::DigRight:
      ++x;
      break;
    case States::DigTop:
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

bool Roby::StartDigging(RobyStates stateDig) {
  Cell* cell = GetDigStartCell(stateDig);
  if (!cell || !cell->cellInfo) {
    cellTarget = nullptr;
    return true;
  }
  const CellInfo& ci = *cell->cellInfo;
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
  if (ci.GetHealth() >= 0) return;
  const std::string yield = AfterDig(cellTarget, false, true);
  if (!yield.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(yield, 2);
  ChangeRobyState(DriveOf(robyState));
  UpdateSprite();
}

std::string Roby::AfterDig(Cell* c, bool bBomb, bool bCheckCellForFalling) {
  std::string text;
  if (!c || !c->cellInfo || !US::ins) return text;
  US& us = *US::ins;
  CellInfo& ci = *c->cellInfo;
  auto append = [&text](const std::string& part) { text = text.empty() ? part : text + "," + part; };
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
      us.iTeleportStoneCount = SaturatingAdd(us.iTeleportStoneCount, 1);
      c->ClearSubItem();
      append("Teleport Stone");
      break;
    case CellInfo::CellSubTypes::TeleportStoneGold:
      us.iTeleportStoneCount = SaturatingAdd(us.iTeleportStoneCount, 3);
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
  if (!bRescueAfterUpdate) US::ins->records.Rescued(false);
  SetRescueFlag();
  ShowInformation(kOutOfFuel, false);
}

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
  if (InputMngr::ins) InputMngr::ins->moveType = Move::None;
}

void Roby::CheckFuelLight() {
  if (!US::ins || !imgFuelBg) return;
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

// ---------------------------------------------------------------- driving

float Roby::GetMineDriveSpeed() const {
  return moveTypeTube != Move::None ? fGroundMoveSpeed * 20 : fGroundMoveSpeed;
}

void Roby::UpdateMineDrive() {
  UpdateSprite();
  const engine::Vec3 p = gameObject->localPosition;
  const bool sideways = robyState == States::MineDriveLeft || robyState == States::MineDriveRight;
  const float sign = robyState == States::MineDriveRight || robyState == States::MineDriveTop ? 1.0f : -1.0f;
  // Under half a cell a frame, so an arrival is never stepped over.
  const float step = std::clamp(engine::Time::deltaTime * sign * GetMineDriveSpeed(), -0.49f, 0.49f);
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
      if (sideways)
        UpdateCurPos(p.x, ty);
      else
        UpdateCurPos(tx, p.y);
      const std::string treasure = CheckCellForTreasure(cellTarget, true);
      if (!treasure.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(treasure, 2);
      if (!UpdateReady()) {
        nx = tx;
        ny = ty;
        ChangeRobyState(States::Ready);
      }
      UpdateSprite();
    }
  } else if (ny >= fGroundY) {
    ChangeRobyState(States::Ground);
    ny = fGroundY;
    UpdateSprite();
  }
  gameObject->localPosition = {nx, ny, p.z};
  if (US::ins)
    US::ins->records.AddDistance(std::fabs(nx - p.x) + std::fabs(ny - p.y), moveTypeTube != Move::None);
}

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
  static constexpr Entry kEntries[] = {
      {Move::Left, States::DigLeft, &CellInfo::IsRightExists, States::MineDriveLeft},
      {Move::Right, States::DigRight, &CellInfo::IsLeftExists, States::MineDriveRight},
      {Move::Up, States::DigTop, &CellInfo::IsBottomExists, States::MineDriveTop},
      {Move::Bottom, States::DigBottom, &CellInfo::IsTopExists, States::MineDriveBottom}};
  for (const Entry& e : kEntries) {
    if (e.move != moveTypeNew) continue;
    const bool leavingRowZero = e.move == Move::Up && iCurY == 0;
    Cell* cell = GetDigStartCell(e.dig);
    if (leavingRowZero) return true;  // already on its way up to the surface
    if (!cell || !cell->cellInfo) return false;
    const CellInfo& ci = *cell->cellInfo;
    if (!e.opening(ci.GetCellSubType())) return false;
    if (!ci.IsEmpty() && !ci.IsTube()) return false;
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

// ---------------------------------------------------------------- treasure and cargo

std::string Roby::CheckCellForTreasure(Cell* c, bool bCheckCellForFalling) {
  if (!c || !c->cellInfo || !US::ins) return "";
  US& us = *US::ins;
  const CellInfo::CellSubTypes item = c->cellInfo->GetCellSubType();
  const bool silver = item == CellInfo::CellSubTypes::SilverChest;
  if (!silver && item != CellInfo::CellSubTypes::GoldChest) return "";
  int& keys = silver ? us.iSilverKeyCount : us.iGoldKeyCount;
  if (keys == 0) return silver ? "You Need A Silver Key" : "You Need A Gold Key";
  Random& r = Services::Draws();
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
    us.iTeleportStoneCount = SaturatingAdd(us.iTeleportStoneCount, k);
  }
  if (r.Range(0, 100) <= (silver ? 24 : 74)) {
    const int m = silver ? r.Range(1, 6) : r.Range(6, 11);
    text += ",Bomb " + std::to_string(m) + "X";
    us.AddBomb(m);
    UpdateUiBomb();
  }
  if (bCheckCellForFalling && ParcelMngr::ins) ParcelMngr::ins->CheckCellForFalling(c, false);
  return text;
}

void Roby::UpdateUiCargoRemCount() {
  if (cargo) SetText(txCargoRemCount, std::to_string(cargo->GetContentCapacity() - cargo->iContentCount));
}

// ---------------------------------------------------------------- surface

void Roby::UpdateOnGround() {
  const float x = gameObject->WorldPosition().x;
  buildingCurrent = BuildingTypes::None;
  if (x >= fBuildingGasXmin && x <= fBuildingGasXMax) buildingCurrent = BuildingTypes::Gas;
  if (x >= fBuildingStoreXmin && x <= fBuildingStoreXMax) buildingCurrent = BuildingTypes::Store;
  if (x >= fBuildingTeleportXmin && x <= fBuildingTeleportXMax) buildingCurrent = BuildingTypes::Teleport;
  if (x >= fBuildingBankXmin && x <= fTeleportBankXMax) buildingCurrent = BuildingTypes::Bank;
  if (x >= fBuildingHomeXmin && x <= fTeleportHomeXMax) buildingCurrent = BuildingTypes::Home;
  Show(btnAction, buildingCurrent != BuildingTypes::None);
  if (buildingCurrent != BuildingTypes::None) {
    std::string caption;
    switch (buildingCurrent) {
      case BuildingTypes::Gas:
        caption = "Gas Station";
        break;
      case BuildingTypes::Store:
        caption = "Store&Upgrades";
        break;
      case BuildingTypes::Teleport:
        caption = "Teleport Base";
        break;
      case BuildingTypes::Bank:
        caption = "Bank";
        break;
      case BuildingTypes::Home:
        caption = "Save";
        break;
      default:
        Log::Info("Roby->UpdateOnGround -> mising building type : " +
                  std::to_string(static_cast<int>(buildingCurrent)));
    }
    SetText(txAction, caption);
  }

  const Move move = MoveType();
  if (move == Move::Left || move == Move::Right) {
    const float dir = move == Move::Right ? 1.0f : -1.0f;
    engine::Vec3 p = gameObject->localPosition;
    const float dx = dir * fGroundMoveSpeed * engine::Time::deltaTime;
    p.x += dx;
    gameObject->localPosition = p;
    if (US::ins) US::ins->records.AddDistance(dx, false);
    UpdateSprite();
    PlayEngineSound(fSndEnginePitchDrive, fSndEngineVolumeDrive);
  } else {
    PlayEngineSound(fSndEnginePitchReady, fSndEngineVolumeReady);
  }

  Cell* below = GetDigStartCell(States::DigBottom);
  if (move != Move::Bottom) return;
  MenuMngr* menus = MenuMngr::ins;
  const bool belowOpen = below && below->cellInfo && below->cellInfo->IsEmpty();
  const bool belowTube = below && below->cellInfo && below->cellInfo->IsTube();
  if (!bDrillEnabled && !belowOpen && !belowTube) {
    if (menus) menus->ShowShortInformation("Activate drill to start mining", 2);
  } else if (US::ins && US::ins->fFuelRem < 0.001f) {
    if (menus) menus->ShowShortInformation("Low Fuel", 2);
  } else if (belowTube) {
    StartTubeDrive(Move::Bottom);
  } else {
    StartDigging(States::DigBottom);
    if (menus) menus->ShowShortInformation("Don't forget to save game frequently", 3);
  }
}

void Roby::BtnActionClick() {
  // Only from the surface at rest: a second press before the menu is up must
  // not record the menu state as the one to return to.
  if (!MayPress(Button::Action)) return;
  MenuMngr* menus = MenuMngr::ins;
  switch (buildingCurrent) {
    case BuildingTypes::Teleport: {
      bool anyFav = false;
      if (US::ins)
        for (bool fav : US::ins->listIsMapFav) anyFav = anyFav || fav;
      if (US::ins && US::ins->fTeleportLastY > 2 && !anyFav) {
        if (menus) menus->ShowInformation("You haven't teleported yet", false);
        break;
      }
      if (MenuMngr::ins) MenuMngr::ins->ShowTeleportBaseMenu(true);
      SetPaused(true);
      break;
    }
    case BuildingTypes::Gas:
      SetPaused(true);
      if (menus) menus->ShowGasMenu();
      ChangeRobyState(States::MenuGas);
      break;
    case BuildingTypes::Store:
      SetPaused(true);
      if (menus) menus->ShowStoreMenu();
      ChangeRobyState(States::MenuStore);
      break;
    case BuildingTypes::Bank:
      SetPaused(true);
      if (menus) menus->ShowBankMenu();
      ChangeRobyState(States::MenuBank);
      break;
    case BuildingTypes::Home:
      if (menus) menus->ShowSaveMenu();
      SetPaused(true);
      ChangeRobyState(States::MenuSave);
      break;
    default:
      break;
  }
}

void Roby::UpdateUiCoinCount() {
  if (US::ins) SetText(txCoinCount, std::to_string(US::ins->iCoinCount));
}

void Roby::UpdateUiFuelRem() {
  if (!US::ins) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.1f/%.7g", static_cast<double>(US::ins->fFuelRem),
                static_cast<double>(US::ins->GetFuelCapacity()));
  SetText(txFuelRem, text);
}

void Roby::UpdateTeleportButton() {
  if (btnTeleport) btnTeleport->interactable = true;
  if (US::ins) SetText(txTeleportReq, std::to_string(US::ins->iTeleportStoneCount));
}

void Roby::UpdateUiBomb() {
  if (!US::ins) return;
  if (btnBomb) btnBomb->interactable = robyState == States::Ready && US::ins->GetBombCount() >= 1;
  SetText(txBombCount,
          std::to_string(US::ins->GetBombCount()) + "/" + std::to_string(US::ins->GetBombCapacity()));
}

// ---------------------------------------------------------------- dialogs

void Roby::BtnShowInfOkClick() {
  if (!MayPress(Button::ShowInfOk)) return;
  if (MenuMngr::ins) MenuMngr::ins->HideInformation();
  SetPaused(false);
}

void Roby::ShowInformation(const std::string& sInf, bool bRate) {
  if (MenuMngr::ins) MenuMngr::ins->ShowInformation(sInf, bRate);
  SetPaused(true);
}

// ---------------------------------------------------------------- buttons and dialogs

namespace {
void MoneyHint() {
  if (US::ins && US::ins->iCoinCount < 50 && MenuMngr::ins)
    MenuMngr::ins->ShowShortInformation("Need money? Visit Bank", 3);
}
}  // namespace

bool Roby::AtRest() const { return !Paused() && !bRescueAfterUpdate; }

namespace {
// The panel that lies over the robot's state and takes the buttons.
enum class Over { Nothing, Information, QuitConfirm, TeleportBase };

Over TopPanel() {
  const MenuMngr* menus = MenuMngr::ins;
  if (!menus) return Over::Nothing;
  if (menus->IsInformationOpen()) return Over::Information;
  if (menus->IsQuitConfirmOpen()) return Over::QuitConfirm;
  if (menus->IsTeleportBaseOpen()) return Over::TeleportBase;
  return Over::Nothing;
}

constexpr std::uint32_t Bit(States s) { return std::uint32_t{1} << static_cast<int>(s); }
// Ground to MineDriveTop: the robot plays, no menu of its own is up.
constexpr std::uint32_t kPlay = Bit(States::Map) - 1;
constexpr std::uint32_t kAny = ~std::uint32_t{0};

// Which states each button acts in, and which panel must lie over them.
// From play the openers act only at rest; a closer acts only on its own menu.
struct ButtonRule {
  Roby::Button button;
  std::uint32_t states;
  Over over;
};
using B = Roby::Button;
constexpr ButtonRule kButtonRules[] = {
    {B::Action, Bit(States::Ground), Over::Nothing},
    {B::Drill, kPlay, Over::Nothing},
    {B::Bomb, Bit(States::Ready), Over::Nothing},
    {B::BombBuy, Bit(States::MenuStore), Over::Nothing},
    {B::Cargo, kPlay, Over::Nothing},
    {B::Map, Bit(States::Ground) | Bit(States::Ready) | Bit(States::Map), Over::Nothing},
    {B::Pause, kPlay, Over::Nothing},
    {B::Teleport, kPlay, Over::Nothing},
    {B::ShowInfOk, kAny, Over::Information},
    {B::MenuSaveOk, Bit(States::MenuSave), Over::Nothing},
    {B::MenuSaveCancel, Bit(States::MenuSave), Over::Nothing},
    {B::GasStationClose, Bit(States::MenuGas), Over::Nothing},
    {B::Store_1Close, Bit(States::MenuStore), Over::Nothing},
    {B::CargoClose, Bit(States::MenuCargo) | Bit(States::MenuStore), Over::Nothing},
    {B::CargoWatchVideo, Bit(States::MenuStore), Over::Nothing},
    {B::BankOk, Bit(States::MenuBank), Over::Nothing},
    {B::BankCancel, Bit(States::MenuBank), Over::Nothing},
    {B::PauseMenuResume, Bit(States::MenuPause), Over::Nothing},
    {B::PauseMenuQuit, Bit(States::MenuPause), Over::Nothing},
    {B::QuitConfirmOk, Bit(States::MenuPause), Over::QuitConfirm},
    {B::QuitConfirmCancel, Bit(States::MenuPause), Over::QuitConfirm},
    {B::TeleportBaseTeleport, kPlay, Over::TeleportBase},
    {B::TeleportBaseClose, kPlay, Over::TeleportBase},
};
}  // namespace

bool Roby::MayPress(Button button) const {
  for (const ButtonRule& rule : kButtonRules) {
    if (rule.button != button) continue;
    if (!(rule.states & Bit(robyState)) || TopPanel() != rule.over) return false;
    // Play runs under no panel: an opener waits while anything pauses it.
    const bool play = (kPlay & Bit(robyState)) != 0;
    return !(play && rule.over == Over::Nothing) || AtRest();
  }
  return false;
}

void Roby::BtnMenuSaveOk() {
  if (!MayPress(Button::MenuSaveOk)) return;
  const SaveResult saved =
      ParcelMngr::ins ? ParcelMngr::ins->SaveGame() : SaveResult::Failure(SaveProblem::kFailed, "no world");
  if (MenuMngr::ins) MenuMngr::ins->HideSaveMenu();
  SetPaused(false);
  ChangeRobyState(States::Ground);
  // A failed save keeps the last one whole; saying "Game Saved" then would be a lie.
  if (!saved) {
    ShowInformation(saved.PlayerText() + " " + kSaveKept, false);
    return;
  }
  saveRate_ = US::ins && US::ins->iMaxDeep > 120;
  saveCopyTicket_ = StorageSync::Ticket();
  saveCopyPending_ = true;
  SetPaused(true);  // held until the browser's copy is in, a frame or a few
  ShowSaveOutcome();
}

void Roby::ShowSaveOutcome() {
  if (!saveCopyPending_) return;
  SaveResult why;
  const StorageSync::Copy copy = StorageSync::Outcome(saveCopyTicket_, &why);
  if (copy == StorageSync::Copy::kPending) return;
  saveCopyPending_ = false;
  if (copy == StorageSync::Copy::kStored) {
    ShowInformation(kGameSaved, saveRate_);
    return;
  }
  Log::Error("Roby:ShowSaveOutcome : " + why.detail + " : " + std::string(ReasonText(why.problem)));
  SaveStatus::SetLast(why);
  ShowInformation(why.PlayerText() + " " + kSaveKept, false);
}

void Roby::BtnMenuSaveCancel() {
  if (!MayPress(Button::MenuSaveCancel)) return;
  if (MenuMngr::ins) MenuMngr::ins->HideSaveMenu();
  SetPaused(false);
  ChangeRobyState(States::Ground);
}

void Roby::BtnGasStationCloseClick() {
  if (!MayPress(Button::GasStationClose)) return;
  if (MenuMngr::ins) MenuMngr::ins->HideGasMenu();
  SetPaused(false);
  ChangeRobyState(States::Ground);
  MoneyHint();
}

void Roby::BtnStore_1CloseClick() {
  if (!MayPress(Button::Store_1Close)) return;
  if (MenuMngr::ins) MenuMngr::ins->HideStore_1();
  SetPaused(false);
  ChangeRobyState(States::Ground);
  MoneyHint();
}

void Roby::BtnCargoClick() {
  // Pressed again before the panel is up, it must not make the menu the state to return to.
  if (!MayPress(Button::Cargo)) return;
  if (MenuMngr::ins) MenuMngr::ins->ShowCargoMenu();
  SetPaused(true);
  ChangeRobyState(States::MenuCargo);
}

void Roby::BtnCargoCloseClick() {
  if (MayPress(Button::CargoClose)) CloseCargoMenu();
}

void Roby::CloseCargoMenu() {
  if (MenuMngr::ins) MenuMngr::ins->HideCargoMenu();
  SetPaused(false);
  ChangeRobyState(lastRobyState);
  MoneyHint();
}

void Roby::BtnCargoWatchVideoClick() {
  if (MayPress(Button::CargoWatchVideo) && ReeloAdsMngr::ins) ReeloAdsMngr::ins->ShowAds();
}

void Roby::BtnBankOkClick() {
  if (!MayPress(Button::BankOk)) return;
  if (ReeloAdsMngr::ins && ReeloAdsMngr::ins->fTimeToNextAds > 1)
    CloseBankMenu();
  else if (ReeloAdsMngr::ins)
    ReeloAdsMngr::ins->ShowAds();
  else
    VideoFailed();
}

void Roby::BtnBankCancelClick() {
  if (MayPress(Button::BankCancel)) CloseBankMenu();
}

void Roby::CloseBankMenu() {
  if (MenuMngr::ins) MenuMngr::ins->HideBankMenu();
  SetPaused(false);
  ChangeRobyState(States::Ground);
}

void Roby::BtnPauseClick() {
  if (!MayPress(Button::Pause)) return;
  if (MenuMngr::ins) MenuMngr::ins->ShowPauseMenu();
  SetPaused(true);
  ChangeRobyState(States::MenuPause);
}

void Roby::BtnPauseMenuResumeClick() {
  if (!MayPress(Button::PauseMenuResume)) return;
  if (MenuMngr::ins) MenuMngr::ins->HidePauseMenu();
  SetPaused(false);
  ChangeRobyState(lastRobyState);
}

void Roby::BtnPauseMenuQuitClick() {
  if (MayPress(Button::PauseMenuQuit) && MenuMngr::ins) MenuMngr::ins->ShowQuitConfirmMenu();
}

void Roby::BtnQuitConfirmOkClick() {
  if (MayPress(Button::QuitConfirmOk)) engine::SceneManager::LoadScene(kWelcomeScene);
}

void Roby::BtnQuitConfirmCancelClick() {
  if (MayPress(Button::QuitConfirmCancel) && MenuMngr::ins) MenuMngr::ins->HideQuitConfirmMenu();
}

void Roby::VideoFinished() {
  if (robyState == States::MenuStore) {
    CloseCargoMenu();
    const int n = MenuMngr::ins ? MenuMngr::ins->iCargoSellCoinTotal : 0;
    const int doubled = SaturatingAdd(n, n);
    if (MenuMngr::ins) MenuMngr::ins->SellCargo(doubled);
    ShowInformation(
        "Cargo sold and earned " + std::to_string(n) + " x 2 = " + std::to_string(doubled) + " coins", false);
  }
  if (robyState == States::MenuBank && US::ins) {
    US::ins->EarnCoins(US::ins->iBankVideoReward);
    CloseBankMenu();
    ShowInformation("You earned " + std::to_string(US::ins->iBankVideoReward) + " coins", false);
  }
}

void Roby::VideoFailed() {
  // A late answer for a menu that has closed meanwhile changes nothing.
  if (robyState != States::MenuStore && robyState != States::MenuBank) return;
  if (robyState == States::MenuStore) CloseCargoMenu();
  if (robyState == States::MenuBank) CloseBankMenu();
  ChangeRobyState(States::Ground);
  ShowInformation("Failed to load video", false);
}

// ---------------------------------------------------------------- bombs

void Roby::BtnBombClick() {
  // Only from rest with a bomb at hand: a second press during the blast would
  // make the blast the state to come back to.
  if (!MayPress(Button::Bomb) || !US::ins || US::ins->GetBombCount() < 1) return;
  ChangeRobyState(States::BombExplodeAnim);
  if (btnBomb) btnBomb->interactable = false;
}

void Roby::UpdateBombExplodeAnim() {
  fBombExploadeAnimRem -= engine::Time::deltaTime;
  if (fBombExploadeAnimRem >= 0) {
    const float s = (fBompExloadeAnimTime - fBombExploadeAnimRem) * 4 / fBompExloadeAnimTime;
    if (goBombExplode) goBombExplode->localScale = {s, s};
    return;
  }
  BombExplode();
  ChangeRobyState(lastRobyState);
  if (goBombExplode) goBombExplode->SetActive(false);
  SetPaused(false);
}

void Roby::BombExplode() {
  if (!US::ins || US::ins->GetBombCount() <= 0) return;
  const engine::Vec3 p = gameObject->WorldPosition();
  UpdateCurPos(p.x, p.y);
  std::vector<Cell*> opened;
  for (int x = iCurX - 1; x <= iCurX + 1; ++x) {
    for (int y = iCurY - 1; y <= iCurY + 1; ++y) {
      if (x == iCurX && y == iCurY) continue;
      Cell* c = ParcelMngr::ins ? ParcelMngr::ins->GetCell(x, y) : nullptr;
      if (c) opened.push_back(c);
    }
  }
  std::string text;
  Records& records = US::ins->records;
  const int chestsBefore = records.iChestsOpened;
  for (Cell* c : opened) {
    ParcelMngr::ins->RemoveCellFromFalling(c);
    const std::string found = AfterDig(c, true, false);
    if (!found.empty()) text = text.empty() ? found : text + "," + found;
  }
  // Stones above the blast start to fall once every cell is open.
  for (Cell* c : opened) ParcelMngr::ins->CheckCellForFalling(c, true);
  if (!text.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(text, 2);
  records.Add(records.iChestsByBomb, std::int64_t{records.iChestsOpened} - chestsBefore);
  records.Add(records.iBombsSet, 1);
  OptionsMngr::Rumble(1.0f, 0.3f);
  US::ins->AddBomb(-1);
  if (goBombExplode) goBombExplode->SetActive(false);
}

void Roby::BombBuyClick() {
  if (!MayPress(Button::BombBuy) || !US::ins) return;
  US& us = *US::ins;
  const int price = us.GetBombBuyPrice();
  // A bomb beyond the capacity would be paid for and lost.
  if (us.iCoinCount < price || us.GetBombCount() >= us.GetBombCapacity()) return;
  us.SpendCoins(price);
  us.AddBomb(1);
  UpdateUiBomb();
  if (MenuMngr::ins) MenuMngr::ins->UpdateStore_1Menu();
}

// ---------------------------------------------------------------- map

void Roby::BtnMapClick() {
  // As the button allows: the map opens only from rest while nothing else pauses.
  if (!MayPress(Button::Map)) return;
  const bool open = robyState == States::Map;
  if (open) {
    ChangeRobyState(lastRobyState);
    if (MenuMngr::ins) MenuMngr::ins->ShowMenuGame();
    // The window followed the map: have the robot's cell and its neighbours live before it moves on.
    if (ParcelMngr::ins && iCurY <= 0) {
      ParcelMngr& pm = *ParcelMngr::ins;
      const bool around = pm.GetCell(iCurX, iCurY) && pm.GetCell(iCurX - 1, iCurY) &&
                          pm.GetCell(iCurX + 1, iCurY) && pm.GetCell(iCurX, iCurY - 1) &&
                          (iCurY == 0 || pm.GetCell(iCurX, iCurY + 1));
      if (!around) {
        const engine::Vec3 p = gameObject->WorldPosition();
        pm.MoveTo(p.x, p.y);
      }
    }
  } else {
    ChangeRobyState(States::Map);
    if (MenuMngr::ins) MenuMngr::ins->HideMenuGame();
    // The cell was selected before the state was Map, so the camera went to
    // the play target; the map opens centred on the selected cell instead.
    InputMngr* input = InputMngr::ins;
    if (input && input->srCellSelected && input->srCellSelected->ActiveSelf() && Cam::ins)
      Cam::ins->gameObject->localPosition = input->vMapTarget;
  }
  if (Cam::ins) Cam::ins->SetStartPos(true);
  SetPaused(robyState == States::Map);
}

// ---------------------------------------------------------------- teleport

void Roby::Teleport(float fTelX, float fTelY, bool bFree) {
  if (!US::ins) return;
  US& us = *US::ins;
  const int tx = RoundToCell(fTelX);
  const int ty = CellRowOf(fTelY);
  const bool base = MenuMngr::ins && MenuMngr::ins->bTeleportBase;
  const int price = US::GetTeleportReq(iCurX, iCurY, tx, ty, base);
  if (!bFree && us.iTeleportStoneCount < price) return;
  us.records.Add(us.records.iTeleports, 1);
  const engine::Vec3 from = gameObject->WorldPosition();
  if (!base) {
    us.fTeleportLastX = from.x;
    us.fTeleportLastY = from.y;
  }
  SetPaused(false);
  // The state is set straight, so leaving the map view must drop its selection
  // here: the window is about to be rebuilt under the selected cell.
  if (robyState == States::Map && InputMngr::ins) InputMngr::ins->MapClearSelectedCell();
  const States arrival = fTelY <= fGroundY - 0.1f ? States::Ready : States::Ground;
  robyState = arrival;
  gameObject->localPosition = {fTelX, fTelY, gameObject->localPosition.z};
  if (ParcelMngr::ins) ParcelMngr::ins->MoveTo(fTelX, fTelY);
  if (Cam::ins) Cam::ins->SetStartPos(true);
  UpdateSprite();
  if (!bFree) {
    us.iTeleportStoneCount -= price;
    UpdateTeleportButton();
  }
  UpdateCurPos(fTelX, fTelY);
  // Arriving opens the cell: what it held is collected, a tube in it stays.
  if (Cell* cell = ParcelMngr::ins ? ParcelMngr::ins->GetCell(iCurX, iCurY) : nullptr) {
    const std::string yield = AfterDig(cell, true, true);
    if (!yield.empty() && MenuMngr::ins) MenuMngr::ins->ShowShortInformation(yield, 4);
    cell->SetCellEmptyForTeleport(false);
  }
  ChangeRobyState(arrival);
}

void Roby::BtnTeleportToHomeClick() {
  // Not over another menu, whose closer would then wait for a state the jump
  // has left; the explosion pauses play and runs to its end.
  if (!MayPress(Button::Teleport)) return;
  if (MenuMngr::ins) MenuMngr::ins->ShowTeleportBaseMenu(false);
  SetPaused(true);
}

void Roby::BtnTeleportBaseTeleportClick(int iBtn) {
  if (!MayPress(Button::TeleportBaseTeleport)) return;
  if (US::ins && iBtn >= 1 && iBtn <= US::iMapFavCount) {
    const auto i = static_cast<size_t>(iBtn - 1);
    // A free slot's row cannot be pressed; its 0,0 is no place to go.
    if (US::ins->listIsMapFav[i])
      Teleport(static_cast<float>(US::ins->listMapFavX[i]), static_cast<float>(US::ins->listMapFavY[i]),
               false);
  } else if (US::ins && iBtn == 0) {
    const bool base = MenuMngr::ins && MenuMngr::ins->bTeleportBase;
    if (!base)
      Teleport(0, fGroundY, false);
    else if (US::ins->fTeleportLastY <= 2)  // y above 2: never left by a jump yet
      Teleport(US::ins->fTeleportLastX, US::ins->fTeleportLastY, true);
  }
  CloseTeleportBaseMenu();
}

void Roby::BtnTeleportBaseCloseClick() {
  if (MayPress(Button::TeleportBaseClose)) CloseTeleportBaseMenu();
}

void Roby::CloseTeleportBaseMenu() {
  if (MenuMngr::ins) MenuMngr::ins->HideTeleportBaseMenu();
  SetPaused(false);
}

// ---------------------------------------------------------------- helpers

void Roby::PlayEngineSound(float fPitch, float fVolume) { SoundMngr::PlayEngineSound(fPitch, fVolume); }

void Roby::PauseEngineSound() { SoundMngr::PauseEngineSound(); }

void Roby::ShowAds(bool show) {
  if (!FlaglyMngr::ins) return;
  if (show)
    FlaglyMngr::ins->StartShowingAds();
  else
    FlaglyMngr::ins->HideAds();
}

void Roby::SetText(engine::UiText* text, const std::string& value) {
  if (text && text->text != value) text->text = value;
}

}  // namespace underdig
