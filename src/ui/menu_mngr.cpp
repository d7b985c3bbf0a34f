/*
 * Fills the panels of the game screen from the player's state in US and the robot's hold, and
 * moves them in and out through MenuAnim. Menus with changing content are refreshed before they
 * slide in, and most of them trade places with the button bar. A sale or purchase changes US and
 * then refreshes its panel again. Button states are only as fresh as the last refresh, so paying
 * checks the coins once more. Panels, buttons and texts may be unset; the steps that need them are
 * then skipped.
 */
#include "ui/menu_mngr.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>

#include "ads/reelo_ads_mngr.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/saturating.h"
#include "ui/menu_anim.h"
#include "view/sound_mngr.h"
#include "world/cargo.h"
#include "world/options_mngr.h"
#include "world/robot_link.h"
#include "world/us.h"

namespace underdig {

MenuMngr* MenuMngr::ins = nullptr;

namespace {
using Anim = MenuAnim::MenuAnimTypes;
// StartAnim activates the panel whichever way it goes, so slide out only a panel that is up: a
// hidden one would appear for the 0.4 seconds.
void Slide(MenuAnim* ma, Anim type) {
  if (ma) ma->StartAnim(type, nullptr, 0.4f);
}
}  // namespace

MenuMngr::MenuMngr() {
  assert(!ins);
  ins = this;
  MessageLink::ins = this;
}

MenuMngr::~MenuMngr() {
  if (ins == this) ins = nullptr;
  if (MessageLink::ins == this) MessageLink::ins = nullptr;
}

void MenuMngr::Hide(MenuAnim* ma) {
  if (ma) ma->gameObject->SetActive(false);
}

bool MenuMngr::InTutorial() const { return RobotLink::ins && RobotLink::ins->InTutorial(); }

void MenuMngr::StartGame() {
  Hide(maSaveGame);
  Slide(maGame, Anim::BottomToCenter);
  Hide(maInformation);
  Hide(maGasStation);
  Hide(maCargo);
  if (txShortInformation) txShortInformation->gameObject->SetActive(false);
  Hide(maStore_1);
  Hide(maBank);
  Hide(maPause);
  Hide(maQuitConfirm);
  if (maCommon) maCommon->gameObject->SetActive(true);
  Hide(maTeleportBase);
}

void MenuMngr::Update() {
  // Negative means no message is running. In a new manager the countdown starts at 0, so the first
  // frame with time passing takes it below zero and hides the text.
  if (fShortInfTimeRem < 0) return;
  fShortInfTimeRem -= engine::Time::deltaTime;
  if (fShortInfTimeRem < 0 && txShortInformation) txShortInformation->gameObject->SetActive(false);
}

void MenuMngr::ShowShortInformation(const std::string& sInf, float fTime) {
  // A new message replaces the running one and starts its own time. fTime must not be negative:
  // Update would take it for no message and leave the text up.
  fShortInfTimeRem = fTime;
  if (!txShortInformation) return;
  txShortInformation->text = sInf;
  txShortInformation->gameObject->SetActive(true);
}

void MenuMngr::ShowInformation(const std::string& sInf, bool bRate) {
  if (maInformation) maInformation->gameObject->SetActive(true);
  if (txMenuInfText) txMenuInfText->text = sInf;
  // During the tutorial the bar stays where it is while its texts come and go.
  if (!InTutorial()) Slide(maGame, Anim::CenterToBottom);
  Slide(maInformation, Anim::TopToCenter);
  if (btnRate) btnRate->gameObject->SetActive(bRate);
}

void MenuMngr::HideInformation() {
  Slide(maInformation, Anim::CenterToTop);
  if (!InTutorial()) Slide(maGame, Anim::BottomToCenter);
}

// The bar leaves downwards while the panel comes from above, and SwapOut reverses both. The panel
// that leaves need not be the one that came: the store opens as maCargo and can close as
// maStore_1.
void MenuMngr::SwapIn(MenuAnim* ma) {
  Slide(maGame, Anim::CenterToBottom);
  Slide(ma, Anim::TopToCenter);
}

void MenuMngr::SwapOut(MenuAnim* ma) {
  Slide(ma, Anim::CenterToTop);
  Slide(maGame, Anim::BottomToCenter);
}

void MenuMngr::ShowMenuGame() { Slide(maGame, Anim::BottomToCenter); }

void MenuMngr::HideMenuGame() { Slide(maGame, Anim::CenterToBottom); }

// ---------------------------------------------------------------- gas station

namespace {
void SetInteractable(engine::UiButton* b, bool on) {
  if (b) b->interactable = on;
}
void Show(engine::SceneObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
void Show(engine::UiButton* b, bool shown) {
  if (b) b->gameObject->SetActive(shown);
}
void SetText(engine::UiText* t, const std::string& text) {
  if (t) t->text = text;
}
// The general decimal form of a float: 110 reads 110, 112.5 reads 112.5.
std::string General(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
  return buf;
}
}  // namespace

void MenuMngr::ShowGasMenu() {
  UpdateGasMenu();
  SwapIn(maGasStation);
}

void MenuMngr::HideGasMenu() { SwapOut(maGasStation); }

void MenuMngr::UpdateGasMenu() {
  if (!US::ins) return;
  const US& us = *US::ins;
  // A size is offered once the free room reaches the next smaller size, or 1 litre for the
  // smallest. With 30 litres free and enough coins the 10 and 50 buttons work, while 200 needs 50
  // free and 500 needs 200.
  const float free = us.GetFuelCapacity() - us.fFuelRem;
  SetInteractable(btnGas10, free >= 1 && us.iCoinCount >= iGas10Price);
  SetInteractable(btnGas50, free >= 10 && us.iCoinCount >= iGas50Price);
  SetInteractable(btnGas200, free >= 50 && us.iCoinCount >= iGas200Price);
  SetInteractable(btnGas500, free >= 200 && us.iCoinCount >= iGas500Price);
}

void MenuMngr::BuyGas(int iLt, int iPrice) {
  if (!US::ins || US::ins->iCoinCount < iPrice) return;
  US& us = *US::ins;
  // The fill stops at capacity, but the price and the record take the whole size: 50 litres added
  // to 90 in a tank of 110 give 110, for the full iPrice and with 50 recorded.
  us.SetFuelRem(std::min(us.fFuelRem + static_cast<float>(iLt), us.GetFuelCapacity()));
  us.SpendCoins(iPrice);
  us.records.Add(us.records.iFuelBought, iLt);
  UpdateGasMenu();
}

// ---------------------------------------------------------------- cargo and store

void MenuMngr::ShowStoreMenu() {
  UpdateCargoMenu(true);
  SwapIn(maCargo);
}

void MenuMngr::ShowCargoMenu() {
  UpdateCargoMenu(false);
  SwapIn(maCargo);
}

void MenuMngr::HideCargoMenu() { SwapOut(maCargo); }

void MenuMngr::UpdateCargoMenu(bool bSellEnabled) {
  iCargoSellCoinTotal = 0;
  const Cargo* cargo = RobotLink::ins ? RobotLink::ins->Hold() : nullptr;
  for (int i = 0; i < CellInfo::MineralCount; ++i) {
    const auto k = static_cast<size_t>(i);
    // A locked mineral shows as a question mark and stays out of the total; without US every row
    // counts as locked.
    const bool locked = !US::ins || US::ins->listMineralLock[k];
    const auto type = static_cast<CellInfo::CellTypes>(i);
    if (listImgMineral[k])
      listImgMineral[k]->sprite = locked ? spriteMineralUnkown : CellInfo::GetMineralSprite(type);
    if (locked) {
      SetText(listTxMineral[k], "?");
      continue;
    }
    const int price = CellInfo::GetMineralPrice(type);
    const int count = cargo ? cargo->listMinerals[k] : 0;
    // Three pieces at a price of 20 read 3x20 and add 60 to the total.
    iCargoSellCoinTotal = SaturatingAdd(iCargoSellCoinTotal, SaturatingMul(count, price));
    SetText(listTxMineral[k], std::to_string(count) + "x" + std::to_string(price));
  }
  SetText(txCargoPriceTotal, "Total : " + std::to_string(iCargoSellCoinTotal));
  // One panel serves two uses: at the store it offers the sale and the way to the upgrade page,
  // elsewhere it shows the keys instead. With nothing to earn the sale buttons stay visible but
  // cannot be pressed.
  Show(btnCargoWatch, bSellEnabled);
  Show(btnCargoSell, bSellEnabled);
  SetInteractable(btnCargoWatch, iCargoSellCoinTotal > 0);
  SetInteractable(btnCargoSell, iCargoSellCoinTotal > 0);
  Show(goCargoGoldKey, !bSellEnabled);
  Show(goCargoSilverKey, !bSellEnabled);
  if (US::ins) {
    SetText(txCargoGoldKey, std::to_string(US::ins->iGoldKeyCount));
    SetText(txCargoSilverKey, std::to_string(US::ins->iSilverKeyCount));
  }
  Show(goBtnCargoNext, bSellEnabled);
}

void MenuMngr::BtnCargoSellClick() { SellCargo(iCargoSellCoinTotal); }

// The whole hold goes for iCoin, an amount the caller sets. It is passed by value, so the refresh
// below, which recounts iCargoSellCoinTotal, does not change the sum used for the reward and the
// best sale.
void MenuMngr::SellCargo(int iCoin) {
  if (!US::ins) return;
  US& us = *US::ins;
  us.EarnCoins(iCoin);
  Cargo* hold = RobotLink::ins ? RobotLink::ins->Hold() : nullptr;
  // Asked before ClearCargo, while the hold still has its contents; a sale that brings no coins
  // does not count.
  if (hold && iCoin > 0 && hold->iContentCount >= hold->GetContentCapacity())
    us.records.Add(us.records.iFullHoldSales, 1);
  if (hold) hold->ClearCargo();
  UpdateCargoMenu(true);
  // The bank's video reward becomes half of this sale, rounded down, but no less than
  // iBankVideoRewardMin: a sale of 301 gives 150 if the minimum is not higher.
  us.iBankVideoReward = std::max(US::iBankVideoRewardMin, iCoin / 2);
  us.iBestSale = std::max(us.iBestSale, iCoin);
}

void MenuMngr::BtnCargoNextClick() {
  UpdateStore_1Menu();
  Slide(maStore_1, Anim::RightToCenter);
  Slide(maCargo, Anim::CenterToLeft);
}

void MenuMngr::BtnStore_1PrevClick() {
  Slide(maStore_1, Anim::CenterToRight);
  Slide(maCargo, Anim::LeftToCenter);
}

void MenuMngr::UpdateStore_1Menu() {
  if (!US::ins) return;
  const US& us = *US::ins;
  SetText(txStoreCargoPrice, std::to_string(us.GetCargoUpgradePrice()));
  SetText(txStoreDrillPrice, std::to_string(us.GetDrillUpgradePrice()));
  SetText(txStoreFuelPrice, std::to_string(us.GetFuelUpgradePrice()));
  SetText(txStoreBombCapacityPrice, std::to_string(us.GetBombCapacityUpgradePrice()));
  SetText(txStoreCargoInf, "Upgrade capacity to " +
                               std::to_string(Cargo::GetContentCapacity(SaturatingAdd(us.iCargoLevel, 1))));
  // The level in the text runs one ahead of iDrillLevel: at 0 the player is on level 1 and the
  // button offers level 2.
  SetText(txStoreDrillInf, "Upgrade to level " + std::to_string(SaturatingAdd(us.iDrillLevel, 2)));
  SetText(txStoreFuelInf, "Upgrade capacity to " + General(us.GetFuelNextLevelCapacity()) + " lt");
  SetText(txStoreBombCapacityInf, "Upgrade capacity to " + std::to_string(us.GetBombNextLevelCapacity()));
  SetInteractable(btnCargoUpgrade, us.iCoinCount >= us.GetCargoUpgradePrice());
  SetInteractable(btnDrillUpgrade, us.iCoinCount >= us.GetDrillUpgradePrice());
  SetInteractable(btnFuelUpgrade, us.iCoinCount >= us.GetFuelUpgradePrice());
  SetInteractable(btnBombCapacity, us.iCoinCount >= us.GetBombCapacityUpgradePrice());
  SetInteractable(btnBombBuy,
                  us.iCoinCount >= us.GetBombBuyPrice() && us.GetBombCount() < us.GetBombCapacity());
  SetText(txStoreBombBuy, "Bomb(" + std::to_string(us.GetBombCount()) + ")");
  SetText(txStoreBombBuyPrice, std::to_string(us.GetBombBuyPrice()));
}

// The coins may have changed since the buttons were last set, so they are checked here as well.
// Exactly the price is enough, and on false nothing has been spent.
bool MenuMngr::Pay(int iPrice) {
  if (!US::ins || US::ins->iCoinCount < iPrice) return false;
  US::ins->SpendCoins(iPrice);
  return true;
}

// The price is read and paid before the upgrade is made, so the player pays for the level being
// bought and not the one after it. The other upgrades keep the same order.
void MenuMngr::BtnCargoUpgradeClick() {
  if (!US::ins || !Pay(US::ins->GetCargoUpgradePrice())) return;
  US::ins->UpgradeCargo();
  UpdateStore_1Menu();
}

void MenuMngr::BtnDrillUpgradeClick() {
  if (!US::ins || !Pay(US::ins->GetDrillUpgradePrice())) return;
  US::ins->iDrillLevel = SaturatingAdd(US::ins->iDrillLevel, 1);
  UpdateStore_1Menu();
}

void MenuMngr::BtnFuelUpgradeClick() {
  if (!US::ins || !Pay(US::ins->GetFuelUpgradePrice())) return;
  US::ins->UpgradeFuel();
  UpdateStore_1Menu();
}

void MenuMngr::BtnStoreBombCapacityClick() {
  if (!US::ins || !Pay(US::ins->GetBombCapacityUpgradePrice())) return;
  US::ins->iBombCapacityLevel = SaturatingAdd(US::ins->iBombCapacityLevel, 1);
  UpdateStore_1Menu();
}

void MenuMngr::HideStore_1() { SwapOut(maStore_1); }

// ---------------------------------------------------------------- save, pause, quit, bank

void MenuMngr::ShowSaveMenu() { SwapIn(maSaveGame); }

void MenuMngr::HideSaveMenu() { SwapOut(maSaveGame); }

void MenuMngr::ShowPauseMenu() {
  UpdatePauseLabels();
  // A button that opens nothing would only puzzle the player.
  Show(btnDownloadBrimvale, US::ins && US::ins->HasBrimvale_1());
  SwapIn(maPause);
}

void MenuMngr::HidePauseMenu() { SwapOut(maPause); }

void MenuMngr::UpdatePauseLabels() {
  SetText(txMusic, SoundMngr::IsMusic() ? "Music On" : "Music Off");
  SetText(txSoundFx, SoundMngr::IsSoundFx() ? "Sound FX On" : "Sound FX Off");
}

void MenuMngr::BtnMusicClick() {
  SoundMngr::UpdateMusicSwitch();
  UpdatePauseLabels();
}

void MenuMngr::BtnSoundFxClick() {
  SoundMngr::UpdateSoundFxSwitch();
  UpdatePauseLabels();
}

// Writes over the dialog's message without moving the dialog; ShowQuitConfirmMenu sets the text
// anew at the next opening.
void MenuMngr::ShowQuitSaveFailed(const std::string& sText) {
  if (txQuitConfirm) txQuitConfirm->text = sText;
}

void MenuMngr::ShowQuitConfirmMenu() {
  // With "Save when quitting" on, nothing is lost: say so.
  if (txQuitConfirm) txQuitConfirm->text = OptionsMngr::SaveOnQuit() ? kQuitConfirmSaving : sQuitConfirm;
  // This dialog takes the place of the pause menu, not of the button bar, so SwapIn would move the
  // wrong panel. HideQuitConfirmMenu brings the pause menu back.
  Slide(maPause, Anim::CenterToBottom);
  Slide(maQuitConfirm, Anim::TopToCenter);
}

void MenuMngr::HideQuitConfirmMenu() {
  Slide(maQuitConfirm, Anim::CenterToTop);
  Slide(maPause, Anim::BottomToCenter);
}

void MenuMngr::ShowBankMenu() {
  UpdateBankMenu();
  SwapIn(maBank);
}

void MenuMngr::HideBankMenu() { SwapOut(maBank); }

void MenuMngr::UpdateBankMenu() {
  const float wait = ReeloAdsMngr::ins ? ReeloAdsMngr::ins->fTimeToNextAds : 0.0f;
  // The offer returns once no more than a second is left, and at once when there is no ads
  // manager. The number is rounded, so 12.4 reads 12.
  if (wait > 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Next offer in %.0f sec(s)", static_cast<double>(wait));
    SetText(txBankInfo, buf);
    Show(btnBankCancel, false);
  } else {
    SetText(txBankInfo,
            "Watch video and earn " + std::to_string(US::ins ? US::ins->iBankVideoReward : 0) + " coins");
    Show(btnBankCancel, true);
  }
}

void MenuMngr::BtnDownloadBrimvale() {
  if (US::ins) US::ins->DownloadBrimvale_1();
}

// ---------------------------------------------------------------- teleport-base menu

bool MenuMngr::IsInformationOpen() const { return maInformation && maInformation->IsOpen(); }
// MenuAnim::IsOpen turns false as soon as the slide out starts, so the answer is no while the
// panel can still be seen leaving.
bool MenuMngr::IsQuitConfirmOpen() const { return maQuitConfirm && maQuitConfirm->IsOpen(); }
bool MenuMngr::IsTeleportBaseOpen() const { return maTeleportBase && maTeleportBase->IsOpen(); }

void MenuMngr::ShowTeleportBaseMenu(bool bBase) {
  UpdateTeleportBaseMenu(bBase);
  Slide(maGame, Anim::CenterToBottom);
  Slide(maTeleportBase, Anim::TopToCenter);
}

void MenuMngr::HideTeleportBaseMenu() {
  Slide(maTeleportBase, Anim::CenterToTop);
  Slide(maGame, Anim::BottomToCenter);
}

void MenuMngr::UpdateTeleportBaseMenu(bool bBase) {
  bTeleportBase = bBase;
  if (!US::ins) return;
  const US& us = *US::ins;
  // Without a robot the prices are counted from the home cell, column 0 at y 1.
  const int fromX = RobotLink::ins ? RobotLink::ins->CellX() : 0;
  const int fromY = RobotLink::ins ? RobotLink::ins->CellY() : 1;
  auto fill = [this](size_t row, bool pressable, const std::string& label, const std::string& price) {
    if (listBtnTeleportBasePoint[row]) listBtnTeleportBasePoint[row]->interactable = pressable;
    if (listTxTeleportBasePoint[row]) listTxTeleportBasePoint[row]->text = label;
    if (listTxTeleportPrice[row]) listTxTeleportPrice[row]->text = price;
  };
  if (bBase) {
    // Before the first jump the remembered y is 100: nowhere to return to.
    if (us.fTeleportLastY > 2)
      fill(0, false, "?", "?");
    else
      fill(0, true, "LAST", "0");
  } else {
    // Priced to the cell the jump home lands in: column 0 on the surface.
    const int price = US::GetTeleportReq(fromX, fromY, 0, 1, false);
    fill(0, us.iTeleportStoneCount >= price, "BASE", std::to_string(price));
  }
  // Favourite i goes to row i + 1, since row 0 is taken: slot 2 at x 12 and y -40 fills row 3 with
  // the label 12,-40. The second test keeps the rows inside the arrays should there be more
  // favourites than rows.
  for (size_t i = 0; i < static_cast<size_t>(US::iMapFavCount) && i + 1 < kTeleportRows; ++i) {
    if (!us.listIsMapFav[i]) {
      // An empty slot is written too, or its row would keep showing a favourite removed since the
      // last refresh.
      fill(i + 1, false, "?", "?");
      continue;
    }
    const int x = us.listMapFavX[i], y = us.listMapFavY[i];
    const int price = US::GetTeleportReq(fromX, fromY, x, y, bBase);
    fill(i + 1, us.iTeleportStoneCount >= price, std::to_string(x) + "," + std::to_string(y),
         std::to_string(price));
  }
}

}  // namespace underdig
