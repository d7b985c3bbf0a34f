#pragma once
#include <array>
#include <string>

#include "platform/engine/behaviour.h"
#include "world/cell_info.h"
#include "world/message_link.h"

namespace underdig {

namespace engine {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

class MenuAnim;

// Shows, hides and fills every panel of the game screen. The buttons that
// decide (save, quit, close) belong to the robot, which also pauses play.
class MenuMngr : public engine::Behaviour, public MessageLink {
 public:
  static MenuMngr* ins;

  MenuMngr();
  ~MenuMngr() override;

  MenuAnim* maGame = nullptr;          ///< the game screen's button bar
  MenuAnim* maSaveGame = nullptr;      ///< save dialog
  MenuAnim* maInformation = nullptr;   ///< information dialog
  MenuAnim* maGasStation = nullptr;    ///< gas station
  MenuAnim* maBank = nullptr;          ///< bank dialog
  MenuAnim* maPause = nullptr;         ///< pause menu
  MenuAnim* maQuitConfirm = nullptr;   ///< quit confirmation
  MenuAnim* maCommon = nullptr;        ///< shown throughout the game
  MenuAnim* maTeleportBase = nullptr;  ///< teleport-base menu
  int iGas10Price = 4;                 ///< coins for 10 litres
  engine::UiButton* btnGas10 = nullptr;
  engine::UiButton* btnGas50 = nullptr;
  engine::UiButton* btnGas200 = nullptr;
  engine::UiButton* btnGas500 = nullptr;
  engine::UiText* txMenuInfText = nullptr;  ///< the information dialog's message
  MenuAnim* maCargo = nullptr;              ///< cargo panel, also the store's first page
  std::array<engine::UiText*, CellInfo::MineralCount> listTxMineral{};    ///< row text per mineral type
  std::array<engine::UiImage*, CellInfo::MineralCount> listImgMineral{};  ///< row picture per mineral type
  const engine::Sprite* spriteMineralUnkown = nullptr;                    ///< a mineral not found yet
  engine::UiText* txCargoPriceTotal = nullptr;
  engine::UiButton* btnCargoWatch = nullptr;  ///< a video doubles the sale
  engine::UiButton* btnCargoSell = nullptr;
  engine::SceneObject* goBtnCargoNext = nullptr;  ///< to the upgrade page
  int iCargoSellCoinTotal = 0;                    ///< the hold's value at the last refresh, coins
  engine::UiText* txShortInformation = nullptr;   ///< the short message line
  float fShortInfTimeRem = 0;                     ///< seconds left of the short message; negative when none
  MenuAnim* maStore_1 = nullptr;                  ///< the store's upgrade page
  engine::UiText* txStoreCargoPrice = nullptr;
  engine::UiText* txStoreDrillPrice = nullptr;
  engine::UiText* txStoreFuelPrice = nullptr;
  engine::UiText* txStoreCargoInf = nullptr;
  engine::UiText* txStoreDrillInf = nullptr;
  engine::UiText* txStoreFuelInf = nullptr;
  engine::UiText* txStoreBombCapacityInf = nullptr;
  engine::UiText* txStoreBombBuy = nullptr;
  engine::UiText* txStoreBombBuyPrice = nullptr;
  engine::UiText* txStoreBombCapacityPrice = nullptr;
  engine::UiButton* btnCargoUpgrade = nullptr;
  engine::UiButton* btnDrillUpgrade = nullptr;
  engine::UiButton* btnFuelUpgrade = nullptr;
  engine::UiButton* btnBombBuy = nullptr;
  engine::UiButton* btnBombCapacity = nullptr;
  engine::UiText* txBankInfo = nullptr;
  engine::UiButton* btnBankOk = nullptr;
  engine::UiButton* btnBankCancel = nullptr;
  engine::SceneObject* goCargoGoldKey = nullptr;
  engine::SceneObject* goCargoSilverKey = nullptr;
  engine::UiText* txCargoGoldKey = nullptr;
  engine::UiText* txCargoSilverKey = nullptr;
  engine::UiButton* btnRate = nullptr;  ///< the information dialog's rate button
  engine::UiText* txMusic = nullptr;
  engine::UiText* txSoundFx = nullptr;
  engine::UiButton* btnDownloadBrimvale = nullptr;  ///< the sibling game's button: shown with a page to open

  void StartGame();
  void Update() override;

  void ShowInformation(const std::string& sInf, bool bRate);
  void HideInformation();
  void ShowShortInformation(const std::string& sInf, float fTime) override;
  void ShowMenuGame();
  void HideMenuGame();

  void ShowGasMenu();
  void HideGasMenu();
  void UpdateGasMenu();
  void BtnGasBuy10Click() { BuyGas(10, iGas10Price); }
  void BtnGasBuy50Click() { BuyGas(50, iGas50Price); }
  void BtnGasBuy200Click() { BuyGas(200, iGas200Price); }
  void BtnGasBuy500Click() { BuyGas(500, iGas500Price); }

  void ShowStoreMenu();
  void ShowCargoMenu();
  void HideCargoMenu();
  void BtnCargoSellClick();
  void SellCargo(int iCoin);
  void BtnCargoNextClick();
  void BtnStore_1PrevClick();
  void UpdateStore_1Menu();
  void BtnCargoUpgradeClick();
  void BtnDrillUpgradeClick();
  void BtnFuelUpgradeClick();
  void BtnStoreBombCapacityClick();
  void HideStore_1();

  void ShowSaveMenu();
  void HideSaveMenu();
  void ShowPauseMenu();
  void HidePauseMenu();
  void BtnMusicClick();
  void BtnSoundFxClick();
  void ShowQuitConfirmMenu();
  // The quit dialog tells why the save on quitting failed.
  void ShowQuitSaveFailed(const std::string& sText);
  engine::UiText* txQuitConfirm = nullptr;  ///< the quit dialog's message
  std::string sQuitConfirm;                 ///< its own text, put back when it opens
  static constexpr const char* kQuitConfirmSaving = "Quit to the slot menu?\nThe game is saved first.";
  void HideQuitConfirmMenu();
  void ShowBankMenu();
  void HideBankMenu();
  void UpdateBankMenu();
  void BtnDownloadBrimvale();

  // ---- teleport-base menu: row 0 is home (travel form) or the last place
  // left (base form), rows 1 to 5 are the five favourites.
  static constexpr int kTeleportRows = 6;
  std::array<engine::UiButton*, kTeleportRows> listBtnTeleportBasePoint{};  ///< the rows
  std::array<engine::UiText*, kTeleportRows> listTxTeleportBasePoint{};     ///< their labels
  std::array<engine::UiText*, kTeleportRows> listTxTeleportPrice{};         ///< their prices, in stones
  bool bTeleportBase = false;  ///< the menu was last filled in its base form (at the teleport station)

  // The panels that lie over a robot state rather than being one: the robot's
  // buttons ask which of them is up.
  bool IsInformationOpen() const;
  bool IsQuitConfirmOpen() const;
  bool IsTeleportBaseOpen() const;

  void ShowTeleportBaseMenu(bool bBase);
  void HideTeleportBaseMenu();
  void UpdateTeleportBaseMenu(bool bBase);

 private:
  static void Hide(MenuAnim* ma);
  bool InTutorial() const;
  void SwapIn(MenuAnim* ma);
  void SwapOut(MenuAnim* ma);
  void BuyGas(int iLt, int iPrice);
  void UpdateCargoMenu(bool bSellEnabled);
  void UpdatePauseLabels();
  // Pays for a store upgrade from the coins; false when they do not reach.
  bool Pay(int iPrice);

  int iGas50Price = 13;    ///< coins for 50 litres
  int iGas200Price = 40;   ///< coins for 200 litres
  int iGas500Price = 180;  ///< coins for 500 litres
};

}  // namespace underdig
