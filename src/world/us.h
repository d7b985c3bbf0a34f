#pragma once
#include <array>
#include <string>

#include "platform/engine/component.h"
#include "world/cell_info.h"
#include "world/records.h"

namespace underdig {

class SaveTransaction;

// The player profile: the three save slots with their game ids, and every
// value of the current game that is not terrain. Kept in memory for the rest
// of the game to read and change; stored in the settings store under keys
// that carry the game id, so slots never share a value. One lives in each
// scene, on a scene object.
class US : public engine::Component {
 public:
  static US* ins;  ///< the live profile, set at creation, cleared at destruction

  // The counters the HUD shows. The game changes them only through US (and
  // the hold through Cargo), which tell the HUD; no caller refreshes it.
  enum class Counter { Coins, Fuel, Hold, Bombs, Stones };
  class HudLink {
   public:
    virtual void CounterChanged(Counter counter) = 0;

   protected:
    ~HudLink() = default;
  };
  static inline HudLink* hud = nullptr;  ///< the HUD, while there is one
  static void TellHud(Counter counter) {
    if (hud) hud->CounterChanged(counter);
  }

  static constexpr int iCargoCapacityPerLevel = 1;        ///< hold units per cargo level
  static constexpr float fDrillCapacityPerLevel = 25.0f;  ///< drill force per drill level
  static constexpr float fFuelCapacityPerLevel = 10.0f;   ///< litres per fuel level
  static constexpr int iTeleportStoneReqPerMeter = 25;    ///< cells of distance per teleport stone
  static constexpr int iBankVideoRewardMin = 100;         ///< least coins a bank video pays
  static constexpr int iCargoBaseCapacity = 10;           ///< hold units at cargo level 0
  static constexpr int iBombBuyPrice = 30;                ///< coins per bomb price step
  static constexpr int iBombBaseCapacity = 2;             ///< bombs held at capacity level 0
  static constexpr int iBombCapacityPerLevel = 1;         ///< bombs per capacity level
  static constexpr int iMapFavCount = 5;                  ///< favourite map places

  // Reads the slot table and the current slot from Services::Settings().
  US();
  ~US() override;

  int iSlotNo = -1;                 ///< current slot, 0..2
  int iLastGameId = -1;             ///< last game id handed out; -1 when none
  int iDrillLevel = 0;              ///< drill upgrade level, 0 or more
  int iCoinCount = 100;             ///< coins
  int iFuelLevel = 0;               ///< fuel tank upgrade level
  int iCargoLevel = 0;              ///< cargo hold upgrade level
  int iBombCapacityLevel = 0;       ///< bomb capacity upgrade level
  float fFuelRem = 100.0f;          ///< litres of fuel left
  int iTeleportStoneCount = 0;      ///< teleport stones held
  bool bWorldBuffered = false;      ///< parcels around the start are prepared
  bool bTubeSampleCreated = false;  ///< the sample tube has been laid

 private:
  int iBombCount = 0;  ///< bombs held, 0..GetBombCapacity(); see GetBombCount, AddBomb

 public:
  int iGoldKeyCount = 0;    ///< gold keys held
  int iSilverKeyCount = 0;  ///< silver keys held
  int iMaxDeep = 0;         ///< deepest row reached, in rows below the surface
  std::array<bool, CellInfo::MineralCount> listMineralLock{};  ///< per mineral value: never collected yet
  float fTeleportLastX = 0.0f;                                 ///< x of the last teleport point
  float fTeleportLastY = 100.0f;  ///< y of the last teleport point; 100 (above ground) = none
  std::array<int, 3> listSlotGameIds{-1, -1, -1};  ///< game id per slot; negative = empty
  int iBankVideoReward = 100;                      ///< coins a bank video pays
  int iBestSale = 0;                               ///< best cargo sale so far, in coins
  int iTutorialNo = -1;                            ///< tutorial step; -1 for a new game
  std::array<bool, iMapFavCount> listIsMapFav{};   ///< favourite slot in use
  std::array<int, iMapFavCount> listMapFavX{};     ///< favourite cell x
  std::array<int, iMapFavCount> listMapFavY{};     ///< favourite cell y
  Records records;                                 ///< what this game has done; saved with it

  // Makes a slot (clamped to 0..2) current and stores the choice; an empty
  // slot gets a new game id, stored with the game's first values.
  void SetSlot(int iSlotNo);
  // The current slot's game id; 0 (logged) when no slot is chosen.
  int GetGameId();
  // Hands the current slot an id above every game id in use (in the store
  // and in the data directory's files); stored by the next SaveGame.
  int NewGameId();
  // Reads every value of the current game; absent keys give a new game.
  void LoadGame();
  // Writes every value of the current game with the slot table, in one
  // commit made at once; false (and reported as a failed save) when it did
  // not land.
  bool SaveGame();
  // The same keys, the slot table with them, staged in an all-or-nothing save, for a save that must land
  // together with files; false when a key was refused.
  bool SaveGame(SaveTransaction& save);
  // Coins earned (a sale, a find, a video): added to the count, saturating,
  // and to the records.
  void EarnCoins(int n);
  // Coins paid for something the caller has checked they reach.
  void SpendCoins(int n);
  // Stones for a jump between two cells: free from the surface base, else
  // one per 25 cells along each axis and one more.
  static int GetTeleportReq(int fromX, int fromY, int toX, int toY, bool bBase);
  // Teleport stones found (n > 0) or paid (n < 0), saturating.
  void AddTeleportStones(int n);
  // Fuel left set to litres (burnt, bought, run dry).
  void SetFuelRem(float litres);
  // One more level of the hold or of the tank: the HUD shows their capacity.
  void UpgradeCargo();
  void UpgradeFuel();
  void SaveInt(const std::string& key, int value);
  // Values beyond a billion either way read as that bound, as LoadGame reads the profile.
  int GetInt(const std::string& key, int defaultValue);

  // Store pages (build settings) in the platform's browser.
  void Rate();
  void DownloadBrimvale_1();
  void DownloadBrimvale_2();
  // The first sibling game's store page: the build setting, empty when the
  // build names none (then there is nothing to offer).
  std::string sBrimvaleUrl_1;
  bool HasBrimvale_1() const { return !sBrimvaleUrl_1.empty(); }

  float GetDrillForce() const;                   ///< health removed per second of drilling
  float GetFuelCapacity() const;                 ///< litres
  float GetFuelNextLevelCapacity() const;        ///< litres
  float GetDriveFuelConsumtion() const;          ///< litres per second driving through tunnels
  float GetSoilDigginFuelConsumption() const;    ///< litres per second drilling a non-mineral cell
  float GetMineralDigginFuelConsuption() const;  ///< litres per second drilling a mineral cell
  int GetBombCapacity() const;                   ///< most bombs held
  int GetBombNextLevelCapacity() const;
  int GetBombCount() const;
  // Adds (or with a negative count takes) bombs, kept within 0..capacity.
  void AddBomb(int iAdd);
  int GetCargoUpgradePrice() const;         ///< coins
  int GetDrillUpgradePrice() const;         ///< coins
  int GetFuelUpgradePrice() const;          ///< coins
  int GetBombCapacityUpgradePrice() const;  ///< coins
  int GetBombBuyPrice() const;              ///< coins for the next bomb
  // Coins for placing an item in the map editor at row iCellY (0 = surface).
  static int GetSubTypePrice(int iCellY);

 private:
  void LoadSlotInfo();
  void SaveSlotInfo();
  void LoadSettings();
  void SaveSettings();
  // The highest game id that has a key in the store or a file in the data directory; -1 for none.
  static int HighestGameIdInUse();
  // Calls visit(name, field, default) for every per-game key in stored order.
  template <typename Visit>
  void ForEachGameKey(Visit&& visit);
};

}  // namespace underdig
