#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/cell_info.h"

namespace underdig {

class SaveTransaction;
class SettingsStore;

// What one game has done so far: the figures the Records page and the slot
// cards show and the achievements are judged by. Counted where the game acts,
// never down, each saturating at the int range; kept in the settings store
// beside the game's own keys, under "rec_" + game id + "_" + name, and
// written only by the game's all-or-nothing save. Parts below one (of a
// second, of a cell) are kept as floats so that nothing is lost from frame
// to frame.
class Records {
 public:
  int iDeepestRow = 0;  ///< deepest row reached, in rows below the surface (0 on the surface)
  std::array<int, CellInfo::MineralCount> listMineralsDug{};  ///< minerals dug out, by CellTypes value
  int iCoinsEarned = 0;                                       ///< coins earned: sales, finds, videos
  int iCoinsSpent = 0;                                        ///< coins paid: fuel, upgrades, bombs, tubes
  int iCellsDriven = 0;            ///< whole cells driven on the surface and in tunnels
  float fCellsDrivenPart = 0;      ///< the part of a cell past iCellsDriven, 0..1
  int iTubeCells = 0;              ///< whole cells ridden in tubes
  float fTubeCellsPart = 0;        ///< the part of a cell past iTubeCells, 0..1
  int iFuelBought = 0;             ///< litres paid for at the gas station
  int iBombsSet = 0;               ///< bombs set off
  int iChestsOpened = 0;           ///< chests opened with their key
  int iChestsByBomb = 0;           ///< of those, chests a bomb opened
  int iTeleports = 0;              ///< jumps made
  int iRescuesDry = 0;             ///< rescues after running out of fuel
  int iRescuesCrushed = 0;         ///< rescues after a falling stone
  int iSecondsPlayed = 0;          ///< whole seconds in the mine, the pause menu aside
  float fSecondsPlayedPart = 0;    ///< the part of a second past iSecondsPlayed
  int iSecondsSinceRescue = 0;     ///< of iSecondsPlayed, those since the last rescue
  int iFullHoldSales = 0;          ///< sales of a hold that was full
  int iLongestTubeLine = 0;        ///< most connected tube pieces the player has laid into one line
  std::int32_t iAchievements = 0;  ///< bit i set: achievement i earned

  // a + b held within 0..INT_MAX.
  static int Plus(int a, std::int64_t b);
  void Add(int& field, std::int64_t n) { field = Plus(field, n); }
  void AddMineral(CellInfo::CellTypes type);
  // Cells driven (tube: ridden) this frame; any sign counts as distance.
  void AddDistance(float cells, bool tube);
  void AddSeconds(float seconds);
  void Rescued(bool crushed);
  void SetDeepest(int rowsBelowSurface);
  void SetLongestTubeLine(int pieces);
  int MineralsDug() const;
  bool Earned(int achievement) const;
  void Earn(int achievement);

  // "12,345": a figure as the player reads it.
  static std::string NumberText(long long v);
  // "1h 05m", "12m 30s": time played.
  static std::string PlayTimeText(int seconds);

  // Reads one game's records; absent keys read as nothing done, and what a
  // damaged store may hold comes back within the ranges above.
  static Records Load(SettingsStore& store, int gameId);
  // Writes every key straight into the store (committed with the frame).
  void Save(SettingsStore& store, int gameId) const;
  // Stages every key in an all-or-nothing save; false when one was refused.
  bool Stage(SaveTransaction& save, int gameId) const;
  // Names of every key of one game, in stored order.
  static std::vector<std::string> KeyNames(int gameId);
  static std::string Prefix(int gameId);

  // Calls visit(name, field) for every stored field in order.
  template <typename Self, typename Visit>
  static void ForEach(Self& self, Visit&& visit);
};

template <typename Self, typename Visit>
inline void Records::ForEach(Self& self, Visit&& visit) {
  visit("iDeepestRow", self.iDeepestRow);
  for (int i = 0; i < CellInfo::MineralCount; ++i)
    visit("listMineralsDug_" + std::to_string(i), self.listMineralsDug[static_cast<size_t>(i)]);
  visit("iCoinsEarned", self.iCoinsEarned);
  visit("iCoinsSpent", self.iCoinsSpent);
  visit("iCellsDriven", self.iCellsDriven);
  visit("fCellsDrivenPart", self.fCellsDrivenPart);
  visit("iTubeCells", self.iTubeCells);
  visit("fTubeCellsPart", self.fTubeCellsPart);
  visit("iFuelBought", self.iFuelBought);
  visit("iBombsSet", self.iBombsSet);
  visit("iChestsOpened", self.iChestsOpened);
  visit("iChestsByBomb", self.iChestsByBomb);
  visit("iTeleports", self.iTeleports);
  visit("iRescuesDry", self.iRescuesDry);
  visit("iRescuesCrushed", self.iRescuesCrushed);
  visit("iSecondsPlayed", self.iSecondsPlayed);
  visit("fSecondsPlayedPart", self.fSecondsPlayedPart);
  visit("iSecondsSinceRescue", self.iSecondsSinceRescue);
  visit("iFullHoldSales", self.iFullHoldSales);
  visit("iLongestTubeLine", self.iLongestTubeLine);
  visit("iAchievements", self.iAchievements);
}

}  // namespace underdig
