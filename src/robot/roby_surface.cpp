// Roby on the surface: the buildings, their menus and dialogs, which buttons act when, and the rewarded
// videos.
#include "robot/roby.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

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

// ---------------------------------------------------------------- surface

void Roby::UpdateOnGround() {
  const float x = gameObject->WorldPosition().x;
  // Worked out afresh in each call, and BtnActionClick relies on the result. The ranges include
  // both ends and are tested in turn without an else, so where two overlap the later one wins,
  // with Home last.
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

  // Asking for the cell below has no side effect; of the four directions, only DigTop can change
  // the state.
  Cell* below = GetDigStartCell(States::DigBottom);
  if (move != Move::Bottom) return;
  MenuMngr* menus = MenuMngr::ins;
  const bool belowOpen = below && below->cellInfo && below->cellInfo->IsEmpty();
  const bool belowTube = below && below->cellInfo && below->cellInfo->IsTube();
  // The order of these tests decides which hint the player sees. The drill is needed only for a
  // filled cell that is not a tube, so an open shaft can be entered with it off. The fuel test
  // follows and covers every way down, tubes included.
  if (!bDrillEnabled && !belowOpen && !belowTube) {
    if (menus) menus->ShowShortInformation("Activate drill to start mining", 2);
  } else if (US::ins && US::ins->fFuelRem < 0.001f) {
    if (menus) menus->ShowShortInformation("Low Fuel", 2);
  } else if (belowTube) {
    // A tube without an opening on top makes this return false, and the robot simply stays on the
    // ground.
    StartTubeDrive(Move::Bottom);
  } else {
    // An open cell below also comes through here; StartDigging then starts a drive instead of
    // drilling.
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
      // With no favourite marked, a last teleport height above 2 is taken to mean there is nowhere
      // to go back to, and a message replaces the menu. One favourite is enough to open it.
      if (US::ins && US::ins->fTeleportLastY > 2 && !anyFav) {
        if (menus) menus->ShowInformation("You haven't teleported yet", false);
        break;
      }
      // Unlike the other buildings, this one leaves the state at Ground. The open panel is what
      // TopPanel reports, and the teleport base buttons are ruled by that together with a play
      // state.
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

// ---------------------------------------------------------------- dialogs

void Roby::BtnShowInfOkClick() {
  if (!MayPress(Button::ShowInfOk)) return;
  if (MenuMngr::ins) MenuMngr::ins->HideInformation();
  SetPaused(false);
}

// Pauses the game as well as showing the text, and BtnShowInfOkClick lifts that pause. Code that
// closes a menu first must do so before calling this, since the close would otherwise unpause the
// game under the dialog.
void Roby::ShowInformation(const std::string& sInf, bool bRate) {
  if (MenuMngr::ins) MenuMngr::ins->ShowInformation(sInf, bRate);
  SetPaused(true);
}

// ---------------------------------------------------------------- buttons and dialogs

namespace {
void MoneyHint() {
  // The limit is strict: 49 coins bring the hint, 50 do not.
  if (US::ins && US::ins->iCoinCount < 50 && MenuMngr::ins)
    MenuMngr::ins->ShowShortInformation("Need money? Visit Bank", 3);
}
}  // namespace

// The rescue flag is tested besides the pause because the two can part: closing the message about
// the empty tank unpauses the game while the rescue is still due.
bool Roby::AtRest() const { return !Paused() && !bRescueAfterUpdate; }

namespace {
// The panel that lies over the robot's state and takes the buttons.
enum class Over { Nothing, Information, QuitConfirm, TeleportBase };

// The order of the tests settles which panel counts when more than one is open: information comes
// before the quit question, and that before the teleport base. A button ruled by a lower panel is
// then refused.
Over TopPanel() {
  const MenuMngr* menus = MenuMngr::ins;
  if (!menus) return Over::Nothing;
  if (menus->IsInformationOpen()) return Over::Information;
  if (menus->IsQuitConfirmOpen()) return Over::QuitConfirm;
  if (menus->IsTeleportBaseOpen()) return Over::TeleportBase;
  return Over::Nothing;
}

// Gives each state one bit, so a set of states fits in one word; this needs state values from 0 to
// 31. kPlay takes all bits below Map, so if Map were 9 it would be 511, bits 0 to 8. A state
// inserted before Map becomes a play state with no other change.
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
// MayPress uses the first row for a button, so a second row for the same one would have no effect.
// A button without a row is refused in every state.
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

// The single gate the click handlers ask before they act. State and top panel must both match the
// button's row, and openers must also find the game at rest.
bool Roby::MayPress(Button button) const {
  for (const ButtonRule& rule : kButtonRules) {
    if (rule.button != button) continue;
    if (!(rule.states & Bit(robyState)) || TopPanel() != rule.over) return false;
    // Play runs under no panel: an opener waits while anything pauses it.
    const bool play = (kPlay & Bit(robyState)) != 0;
    // Buttons of a panel skip the rest test, since their panel normally has the game paused. The
    // same goes for menu states, which lie outside kPlay; otherwise no menu could be closed.
    return !(play && rule.over == Over::Nothing) || AtRest();
  }
  return false;
}

// Starts the save, returns to the ground and leaves the message to ShowSaveOutcome. The pause is
// lifted before that call, because the call may pause again for a dialog or for the copy.
void Roby::BtnMenuSaveOk() {
  if (!MayPress(Button::MenuSaveOk)) return;
  if (ParcelMngr::ins) ParcelMngr::ins->BeginSave();
  if (MenuMngr::ins) MenuMngr::ins->HideSaveMenu();
  SetPaused(false);
  ChangeRobyState(States::Ground);
  saveLanding_ = true;
  // Asked at once in case the outcome is already known; if not, saveLanding_ is still set and the
  // game is held below.
  ShowSaveOutcome();
  // Held until the save has landed on the writer thread, a frame or a few.
  if (saveLanding_) SetPaused(true);
}

namespace {
// How the save in flight ended; no value while it is still landing.
std::optional<SaveResult> LandedSave() {
  // Without a world the answer is a failure rather than no value, so those waiting for a landing
  // do not wait forever.
  return ParcelMngr::ins ? ParcelMngr::ins->SaveOutcome()
                         : SaveResult::Failure(SaveProblem::kFailed, "no world");
}
}  // namespace

// Meant to be called again until the outcome is known. It waits first for the save to land, then
// for the copy in storage, and shows one dialog at the end of whichever step fails or completes
// last. With neither step open it does nothing.
void Roby::ShowSaveOutcome() {
  if (saveLanding_) {
    const std::optional<SaveResult> saved = LandedSave();
    if (!saved) return;
    saveLanding_ = false;
    // A failed save keeps the last one whole; saying "Game Saved" then would be a lie.
    if (!*saved) {
      ShowInformation(saved->PlayerText() + " " + kSaveKept, false);
      return;
    }
    // Kept in a member because the dialog that uses it may come several calls later.
    saveRate_ = US::ins && US::ins->iMaxDeep > 120;
    saveCopyTicket_ = StorageSync::Ticket();
    saveCopyPending_ = true;
    SetPaused(true);  // held until the browser's copy is in, a frame or a few
  }
  // A save that has just landed runs on into this part, so a copy that is already settled is
  // reported in the same call.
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
  // A landed save whose copy failed is recorded as the last problem too, so the player is not told
  // the game was saved.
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

// Shared by the close button and both video results. It goes back to lastRobyState because the
// cargo panel can be opened from any play state, below ground as well as above.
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
  // With more than a second to wait until the next ad, OK just closes the menu. Without an ads
  // manager the press ends like a failed video, so the player still gets an answer and leaves the
  // menu.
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
  if (!MayPress(Button::PauseMenuQuit)) return;
  // Each new quit question starts with saving still required; a failure from an earlier attempt
  // does not carry over.
  bQuitUnsaved = false;
  if (MenuMngr::ins) MenuMngr::ins->ShowQuitConfirmMenu();
}

void Roby::BtnQuitConfirmOkClick() {
  if (!MayPress(Button::QuitConfirmOk)) return;
  if (quitLanding_) return;  // the save of the first press is landing
  // With the setting on, the game is saved first. A save that fails keeps
  // the last one and says why in the dialog; Quit again leaves without it.
  if (OptionsMngr::SaveOnQuit() && !bQuitUnsaved) {
    if (ParcelMngr::ins) ParcelMngr::ins->BeginSave();
    quitLanding_ = true;
    // Asked right away, so a save that has already landed changes the scene in this same press.
    QuitOnceSaved();
    return;
  }
  engine::SceneManager::LoadScene(kWelcomeScene);
}

// Finishes a quit once its save has landed, and may be called repeatedly until then. Success loads
// the welcome scene; failure keeps the dialog up with the reason and lets the next press leave.
void Roby::QuitOnceSaved() {
  if (!quitLanding_) return;
  const std::optional<SaveResult> saved = LandedSave();
  if (!saved) return;
  quitLanding_ = false;
  if (!*saved) {
    bQuitUnsaved = true;
    if (MenuMngr::ins)
      MenuMngr::ins->ShowQuitSaveFailed(saved->PlayerText() + " " + kSaveKept + " " + kQuitAnyway);
    return;
  }
  engine::SceneManager::LoadScene(kWelcomeScene);
}

void Roby::BtnQuitConfirmCancelClick() {
  // Cancel is also refused while the save is landing, since QuitOnceSaved would still change the
  // scene afterwards.
  if (!MayPress(Button::QuitConfirmCancel) || quitLanding_) return;
  bQuitUnsaved = false;
  if (MenuMngr::ins) MenuMngr::ins->HideQuitConfirmMenu();
}

// Pays the reward for the menu the video was started from. The menu is closed before the message
// is shown, so the pause set by ShowInformation is the one that remains.
void Roby::VideoFinished() {
  if (robyState == States::MenuStore) {
    CloseCargoMenu();
    const int n = MenuMngr::ins ? MenuMngr::ins->iCargoSellCoinTotal : 0;
    // The whole doubled sum goes to SellCargo, in place of the plain one: a cargo worth 120 is
    // sold for 240.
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
  // CloseCargoMenu returns to lastRobyState, so Ground is set here to give both menus the same
  // ending.
  ChangeRobyState(States::Ground);
  ShowInformation("Failed to load video", false);
}

}  // namespace underdig
