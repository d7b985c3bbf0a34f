// Roby's bombs, the map view and teleporting.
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
    us.AddTeleportStones(-price);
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

}  // namespace underdig
