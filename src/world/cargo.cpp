#include "world/cargo.h"

#include <algorithm>

#include "platform/saturating.h"
#include "platform/save_transaction.h"

namespace underdig {

Cargo::Cargo() { LoadCargo(); }

void Cargo::LoadCargo() {
  ClearCargo();
  if (!US::ins) return;
  // A damaged or edited store may hold anything: the hold comes back within
  // its capacity and with no count below nothing, so the free slots shown
  // and a sale stay sound.
  iContentCount =
      std::clamp(US::ins->GetInt(GetSaveKey("iContentCount"), 0), 0, std::max(0, GetContentCapacity()));
  for (int i = 0; i < CellInfo::MineralCount; ++i)
    listMinerals[static_cast<size_t>(i)] = std::max(0, US::ins->GetInt(GetSaveKey(i), 0));
}

bool Cargo::SaveCargo(SaveTransaction& save) {
  bool ok = save.StageSetting(GetSaveKey("iContentCount"), iContentCount);
  for (int i = 0; i < CellInfo::MineralCount; ++i)
    ok = save.StageSetting(GetSaveKey(i), listMinerals[static_cast<size_t>(i)]) && ok;
  return ok;
}

void Cargo::ClearCargo() {
  listMinerals = {};
  iContentCount = 0;
  US::TellHud(US::Counter::Hold);
}

bool Cargo::AddMineral(CellInfo::CellTypes mineralType) {
  const int i = static_cast<int>(mineralType);
  if (i < 0 || i >= CellInfo::MineralCount) return false;
  if (iContentCount >= GetContentCapacity()) return false;
  int& count = listMinerals[static_cast<size_t>(i)];
  count = SaturatingAdd(count, 1);
  ++iContentCount;  // below the capacity, an int
  if (US::ins) US::ins->listMineralLock[static_cast<size_t>(i)] = false;
  US::TellHud(US::Counter::Hold);
  return true;
}

int Cargo::GetContentCapacity(int iCargoLevel) { return SaturatingAdd(iCargoLevel, US::iCargoBaseCapacity); }

int Cargo::GetContentCapacity() const { return GetContentCapacity(US::ins ? US::ins->iCargoLevel : 0); }

std::string Cargo::GetSavePrefix() const {
  return "bag_" + std::to_string(US::ins ? US::ins->GetGameId() : 0) + "_";
}

std::string Cargo::GetSaveKey(int i) const { return GetSavePrefix() + std::to_string(i); }

std::string Cargo::GetSaveKey(const std::string& s) const { return GetSavePrefix() + s; }

}  // namespace underdig
