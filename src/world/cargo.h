#pragma once
#include <array>
#include <string>

#include "world/cell_info.h"
#include "world/us.h"

namespace underdig {

class SaveTransaction;

// The robot's hold: how many of each mineral it carries until they are sold
// or lost. Stored per game in the settings store; the copy in memory is the
// truth during play and reaches the store only with a save.
class Cargo {
 public:
  // Loads the current game's stored hold.
  Cargo();

  std::array<int, CellInfo::MineralCount> listMinerals{};  ///< count per mineral, by CellTypes value
  int iContentCount = 0;  ///< minerals held; stored beside the counts, not summed from them

  void LoadCargo();
  // The same keys staged in an all-or-nothing save; false when a key was refused.
  bool SaveCargo(SaveTransaction& save);
  void ClearCargo();
  // False when the hold is full; then nothing changes.
  bool AddMineral(CellInfo::CellTypes mineralType);
  static int GetContentCapacity(int iCargoLevel);
  int GetContentCapacity() const;

  std::string GetSavePrefix() const;
  std::string GetSaveKey(int i) const;
  std::string GetSaveKey(const std::string& s) const;
};

}  // namespace underdig
