#include "robot/roby.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "game/game_mngr.h"
#include "game/us.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/log.h"
#include "ui/menu_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel_mngr.h"

namespace underdig {

Roby* Roby::ins = nullptr;

namespace {
using States = Roby::RobyStates;
using Move = InputMngr::MoveTypes;

bool Paused() { return GameMngr::ins && GameMngr::ins->bPaused; }
void SetPaused(bool paused) {
  if (GameMngr::ins) GameMngr::ins->bPaused = paused;
}
Move MoveType() { return InputMngr::ins ? InputMngr::ins->moveType : Move::None; }
void Show(engine::UiButton* b, bool shown) {
  if (b && b->gameObject) b->gameObject->SetActive(shown);
}
}  // namespace

Roby::Roby() {
  assert(!ins);
  ins = this;
}

Roby::~Roby() {
  if (ins == this) ins = nullptr;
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
  const bool paused = Paused();
  if (btnMap)
    btnMap->interactable =
        robyState == States::Map || (!paused && (robyState == States::Ground || robyState == States::Ready));
  UpdateTutorial();
  if (!US::ins || US::ins->iTutorialNo < 4) return;
  // The bank's countdown and the bomb's explosion join with the economy.
  if (robyState == States::BombExplodeAnim) return;
  if (bRescueAfterUpdate) {
    SetPaused(true);
    fRescueShowTimeRem -= engine::Time::deltaTime;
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

int Roby::RoundToCell(float v) { return static_cast<int>(std::nearbyint(v)); }

int Roby::CellRowOf(float y) const { return y > fGroundY / 2 ? 1 : RoundToCell(y); }

void Roby::UpdateCurPos(float x, float y) {
  iCurX = RoundToCell(x);
  iCurY = CellRowOf(y);
  if (US::ins) US::ins->iMaxDeep = std::max(US::ins->iMaxDeep, std::abs(iCurY));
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
  // The low-fuel warning sound joins with the sound.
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
  bDrillEnabled = !bDrillEnabled;
  UpdateUiDrill();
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
    p.x += dir * fGroundMoveSpeed * engine::Time::deltaTime;
    gameObject->localPosition = p;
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
  }
  // Going down (drilling, driving into an open cell, riding a tube) joins with the digging.
}

void Roby::BtnActionClick() {
  // Only from the surface at rest: a second press before the menu is up must
  // not record the menu state as the one to return to.
  if (robyState != States::Ground || Paused()) return;
  switch (buildingCurrent) {
    case BuildingTypes::Teleport: {
      bool anyFav = false;
      if (US::ins)
        for (bool fav : US::ins->listIsMapFav) anyFav = anyFav || fav;
      if (US::ins && US::ins->fTeleportLastY > 2 && !anyFav) {
        if (MenuMngr::ins) MenuMngr::ins->ShowInformation("You haven't teleported yet", false);
      }
      // The teleport-base menu joins with the teleport.
      break;
    }
    default:
      // The gas station, store, bank and save menus join with the economy.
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
  if (MenuMngr::ins) MenuMngr::ins->HideInformation();
  SetPaused(false);
}

void Roby::ShowInformation(const std::string& sInf, bool bRate) {
  if (MenuMngr::ins) MenuMngr::ins->ShowInformation(sInf, bRate);
  SetPaused(true);
}

// ---------------------------------------------------------------- helpers

void Roby::PlayEngineSound(float fPitch, float fVolume) {
  // The engine hum joins with the sound.
  (void)fPitch;
  (void)fVolume;
}

void Roby::PauseEngineSound() {}

void Roby::ShowAds(bool show) {
  // The banner joins with the advertising stand-ins.
  (void)show;
}

void Roby::SetText(engine::UiText* text, const std::string& value) {
  if (text && text->text != value) text->text = value;
}

}  // namespace underdig
