// Roby: its states, the frame update, the tutorial, the animation and the engine sound.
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

Roby* Roby::ins = nullptr;

using namespace roby_parts;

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
  } else if (cellTarget == d && robyState >= RobyStates::MineDriveLeft &&
             robyState <= RobyStates::MineDriveTop) {
    // Set off but still wholly in its own cell: the rock now fills the cell
    // ahead, so the drive ends where it began.
    gameObject->localPosition = {static_cast<float>(RoundToCell(gameObject->localPosition.x)),
                                 static_cast<float>(RoundToCell(gameObject->localPosition.y)),
                                 gameObject->localPosition.z};
    UpdateCurPos(gameObject->localPosition.x, gameObject->localPosition.y);
    ChangeRobyState(RobyStates::Ready);
    UpdateSprite();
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
  // The cell box shows the start cell at once, not empty under the tutorial
  // (the profile's depth follows in play, as before).
  SetText(txCurPos, std::to_string(RoundToCell(fStartX)) + "," + std::to_string(CellRowOf(fGroundY)));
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
  QuitOnceSaved();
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
  // The rescue brings the robot home unpaused with its message still up:
  // nothing drives it until the player has read that message.
  if (Paused() || (MenuMngr::ins && MenuMngr::ins->IsInformationOpen())) {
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
