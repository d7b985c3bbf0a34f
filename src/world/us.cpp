#include "world/us.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "config.h"
#include "platform/browser.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/saturating.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/parcel_file_name.h"

namespace underdig {
namespace {

int ClampSlot(int iSlotNo) { return std::clamp(iSlotNo, 0, 2); }

// Counts, levels and positions read back from the store are held within
// a billion either way: no play reaches that, and what play adds to such a
// value (a sale, a level, a step) can then never overflow. A damaged or
// tampered store is the only source of anything beyond.
constexpr int kStoredLimit = 1'000'000'000;

int Bounded(int v) { return std::clamp(v, -kStoredLimit, kStoredLimit); }

float Bounded(float v, float defaultValue) {
  if (std::isnan(v)) return defaultValue;
  return std::clamp(v, static_cast<float>(-kStoredLimit), static_cast<float>(kStoredLimit));
}

std::string SlotKey(int i) { return "listSlotGameIds_" + std::to_string(i); }

int ReadInt(const std::string& key, int defaultValue) {
  return Services::Settings().GetInt(key, defaultValue);
}

void WriteInt(const std::string& key, int value) { Services::Settings().SetInt(key, value); }

// Flags are stored as 1 and 0; anything but 1 reads as false.
struct FlagKey {
  bool& field;
  bool defaultValue;
};

}  // namespace

US* US::ins = nullptr;

US::US() : sBrimvaleUrl_1(UNDERDIG_SIBLING1_URL) {
  assert(!ins);
  ins = this;
  LoadSlotInfo();
}

US::~US() {
  if (ins == this) ins = nullptr;
}

template <typename Visit>
void US::ForEachGameKey(Visit&& visit) {
  visit("iDrillLevel", iDrillLevel, 0);
  visit("iCoinCount", iCoinCount, 100);
  visit("iFuelLevel", iFuelLevel, 0);
  visit("iCargoLevel", iCargoLevel, 0);
  visit("iBombCapacityLevel", iBombCapacityLevel, 0);
  visit("iTeleportStoneCount", iTeleportStoneCount, 0);
  visit("fFuelRem", fFuelRem, 100.0f);
  visit("fTeleportLastX", fTeleportLastX, 0.0f);
  visit("fTeleportLastY", fTeleportLastY, 100.0f);
  for (int i = 0; i < CellInfo::MineralCount; ++i) {
    visit("listMineralLock_" + std::to_string(i), FlagKey{listMineralLock[i], true}, 0);
  }
  visit("iBankVideoReward", iBankVideoReward, 100);
  visit("iBestSale", iBestSale, 0);
  visit("iTutorialNo", iTutorialNo, -1);
  visit("bWorldBuffered", FlagKey{bWorldBuffered, false}, 0);
  visit("bTubeSampleCreated", FlagKey{bTubeSampleCreated, false}, 0);
  visit("iBombCount", iBombCount, 0);
  visit("iGoldKeyCount", iGoldKeyCount, 0);
  visit("iSilverKeyCount", iSilverKeyCount, 0);
  visit("iMaxDeep", iMaxDeep, 0);
  for (int i = 0; i < iMapFavCount; ++i) {
    const std::string n = std::to_string(i);
    visit("listIsMapFav_" + n, FlagKey{listIsMapFav[i], false}, 0);
    visit("listMapFavX_" + n, listMapFavX[i], 0);
    visit("listMapFavY_" + n, listMapFavY[i], 0);
  }
}

void US::LoadSlotInfo() {
  for (int i = 0; i < 3; ++i) listSlotGameIds[i] = ReadInt(SlotKey(i), -1);
  iSlotNo = ClampSlot(ReadInt("iSlotNo", -1));
  LoadSettings();
}

void US::SaveSlotInfo() {
  if (iSlotNo >= 0) WriteInt("iSlotNo", ClampSlot(iSlotNo));
}

void US::LoadSettings() { iLastGameId = ReadInt("iLastGameId", -1); }

void US::SaveSettings() { WriteInt("iLastGameId", iLastGameId); }

void US::SetSlot(int iSlotNo) {
  this->iSlotNo = ClampSlot(iSlotNo);
  // A new game's id reaches the store with the game's first values (the
  // first start writes them), never before: a slot that lists a game always
  // has its keys, and one whose first write failed stays empty.
  if (listSlotGameIds[this->iSlotNo] < 0) {
    listSlotGameIds[this->iSlotNo] = NewGameId();
  } else {
    LoadSettings();
  }
  SaveSlotInfo();
}

namespace {
// The game id a per-game key carries: "<word>_<id>_..." (g_7_iCoinCount, bag_7_3).
std::optional<int> GameIdOfKey(std::string_view key) {
  const size_t first = key.find('_');
  if (first == std::string_view::npos || first == 0) return std::nullopt;
  const size_t second = key.find('_', first + 1);
  if (second == std::string_view::npos || second == first + 1) return std::nullopt;
  int id = 0;
  const char* begin = key.data() + first + 1;
  const char* end = key.data() + second;
  const auto [ptr, ec] = std::from_chars(begin, end, id);
  if (ec != std::errc() || ptr != end || id < 0) return std::nullopt;
  return id;
}
}  // namespace

int US::HighestGameIdInUse() {
  int last = -1;
  for (const std::string& key : Services::Settings().Keys("")) {
    if (const std::optional<int> id = GameIdOfKey(key)) last = std::max(last, *id);
  }
  if (Services::files) {
    for (const std::string& name : Services::files->ListFileNames("", "")) {
      if (const std::optional<int> id = ParcelFileName::GameIdOf(name)) last = std::max(last, *id);
    }
  }
  return last;
}

int US::NewGameId() {
  if (iSlotNo < 0) {
    Log::Info("US:NewGameID : invalid slot no");
    return 0;
  }
  // The counter comes from the store and may have been tampered with or
  // lost with a damaged store: a new id stays above every id in use, in
  // the slots, in the store's keys and in the data directory's files, so a
  // new game never plays on (or saves over) another game's world, and it
  // never overflows. At the very top the last id is handed out again rather
  // than a negative one, which would read as an empty slot and start a new
  // game at every start.
  int last = std::max(std::max(iLastGameId, -1), HighestGameIdInUse());
  for (int id : listSlotGameIds) last = std::max(last, id);
  if (last == std::numeric_limits<int>::max()) {
    Log::Error("US:NewGameID : no game id left above " + std::to_string(last));
    iLastGameId = last;
  } else {
    iLastGameId = last + 1;
  }
  listSlotGameIds[ClampSlot(iSlotNo)] = iLastGameId;
  return listSlotGameIds[ClampSlot(iSlotNo)];
}

int US::GetGameId() {
  if (iSlotNo < 0) {
    Log::Info("US:GetGameId : invalid slot no");
    return 0;
  }
  return listSlotGameIds[ClampSlot(iSlotNo)];
}

void US::LoadGame() {
  SettingsStore& store = Services::Settings();
  const std::string prefix = "g_" + std::to_string(GetGameId()) + "_";
  listMineralLock.fill(false);
  struct Reader {
    SettingsStore& store;
    const std::string& prefix;
    void operator()(const std::string& name, int& field, int def) const {
      field = Bounded(store.GetInt(prefix + name, def));
    }
    void operator()(const std::string& name, float& field, float def) const {
      field = Bounded(store.GetFloat(prefix + name, def), def);
    }
    void operator()(const std::string& name, FlagKey flag, int) const {
      flag.field = store.GetInt(prefix + name, flag.defaultValue ? 1 : 0) == 1;
    }
  };
  ForEachGameKey(Reader{store, prefix});
  records = Records::Load(store, GetGameId());
}

bool US::SaveGame() {
  SettingsStore& store = Services::Settings();
  const std::string prefix = "g_" + std::to_string(GetGameId()) + "_";
  struct Writer {
    SettingsStore& store;
    const std::string& prefix;
    void operator()(const std::string& name, int& field, int) const { store.SetInt(prefix + name, field); }
    void operator()(const std::string& name, float& field, float) const {
      store.SetFloat(prefix + name, field);
    }
    void operator()(const std::string& name, FlagKey flag, int) const {
      store.SetInt(prefix + name, flag.field ? 1 : 0);
    }
  };
  // The slot table and the counter go in the same commit as the game's
  // keys, so a slot lists a game only together with its values.
  for (int i = 0; i < 3; ++i) WriteInt(SlotKey(i), listSlotGameIds[i]);
  SaveSlotInfo();
  SaveSettings();
  ForEachGameKey(Writer{store, prefix});
  records.Save(store, GetGameId());
  if (store.Commit()) return true;
  const SaveProblem problem =
      store.LastProblem() == SaveProblem::kNone ? SaveProblem::kFailed : store.LastProblem();
  Log::Error("US:SaveGame -> the profile could not be written; the last one stands");
  SaveStatus::SetLast(SaveResult::Failure(problem, "the profile could not be written"));
  return false;
}

bool US::SaveGame(SaveTransaction& save) {
  const std::string prefix = "g_" + std::to_string(GetGameId()) + "_";
  struct Stager {
    SaveTransaction& save;
    const std::string& prefix;
    bool& ok;
    void operator()(const std::string& name, int& field, int) const {
      ok = save.StageSetting(prefix + name, field) && ok;
    }
    void operator()(const std::string& name, float& field, float) const {
      ok = save.StageSetting(prefix + name, field) && ok;
    }
    void operator()(const std::string& name, FlagKey flag, int) const {
      ok = save.StageSetting(prefix + name, flag.field ? 1 : 0) && ok;
    }
  };
  bool ok = true;
  for (int i = 0; i < 3; ++i) ok = save.StageSetting(SlotKey(i), listSlotGameIds[i]) && ok;
  if (iSlotNo >= 0) ok = save.StageSetting("iSlotNo", ClampSlot(iSlotNo)) && ok;
  ok = save.StageSetting("iLastGameId", iLastGameId) && ok;
  ForEachGameKey(Stager{save, prefix, ok});
  return records.Stage(save, GetGameId()) && ok;
}

void US::EarnCoins(int n) {
  if (n <= 0) return;
  iCoinCount = SaturatingAdd(iCoinCount, n);
  records.Add(records.iCoinsEarned, n);
  TellHud(Counter::Coins);
}

void US::SpendCoins(int n) {
  if (n <= 0) return;
  iCoinCount = Saturate(std::int64_t{iCoinCount} - n);
  records.Add(records.iCoinsSpent, n);
  TellHud(Counter::Coins);
}

int US::GetTeleportReq(int fromX, int fromY, int toX, int toY, bool bBase) {
  if (fromY >= 0 && bBase) return 0;
  const int dx = std::abs(fromX - toX);
  const int dy = std::abs(fromY - toY);
  if (dx + dy == 0) return 0;
  return dx / iTeleportStoneReqPerMeter + dy / iTeleportStoneReqPerMeter + 1;
}

void US::SetFuelRem(float litres) {
  fFuelRem = litres;
  TellHud(Counter::Fuel);
}

void US::UpgradeCargo() {
  iCargoLevel = SaturatingAdd(iCargoLevel, 1);
  TellHud(Counter::Hold);
}

void US::UpgradeFuel() {
  iFuelLevel = SaturatingAdd(iFuelLevel, 1);
  TellHud(Counter::Fuel);
}

void US::SaveInt(const std::string& key, int value) { WriteInt(key, value); }

int US::GetInt(const std::string& key, int defaultValue) { return Bounded(ReadInt(key, defaultValue)); }

void US::Rate() { Browser::OpenUrl(UNDERDIG_STORE_URL); }

void US::DownloadBrimvale_1() { Browser::OpenUrl(sBrimvaleUrl_1); }

void US::DownloadBrimvale_2() { Browser::OpenUrl(UNDERDIG_SIBLING2_URL); }

float US::GetDrillForce() const { return static_cast<float>(iDrillLevel) * fDrillCapacityPerLevel + 150.0f; }

float US::GetFuelCapacity() const { return static_cast<float>(iFuelLevel) * fFuelCapacityPerLevel + 100.0f; }

float US::GetFuelNextLevelCapacity() const {
  return (static_cast<float>(iFuelLevel) + 1.0f) * fFuelCapacityPerLevel + 100.0f;
}

float US::GetDriveFuelConsumtion() const { return 0.5f; }

float US::GetSoilDigginFuelConsumption() const { return 1.0f; }

float US::GetMineralDigginFuelConsuption() const { return 2.0f; }

// Levels have no upper bound and come back from the store as they were
// written; a price or capacity past the int range saturates instead of
// wrapping into a negative figure.
int US::GetBombCapacity() const {
  return Saturate(std::int64_t{iBombCapacityLevel} * iBombCapacityPerLevel + iBombBaseCapacity);
}

int US::GetBombNextLevelCapacity() const {
  return Saturate(std::int64_t{iBombCapacityLevel} * iBombCapacityPerLevel + iBombBaseCapacity + 1);
}

int US::GetBombCount() const { return iBombCount; }

void US::AddBomb(int iAdd) {
  // The floor wins over a capacity below zero, so the count never goes negative.
  const std::int64_t count = std::int64_t{iBombCount} + iAdd;
  iBombCount = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, GetBombCapacity())));
  TellHud(Counter::Bombs);
}

void US::AddTeleportStones(int n) {
  iTeleportStoneCount = SaturatingAdd(iTeleportStoneCount, n);
  TellHud(Counter::Stones);
}

int US::GetCargoUpgradePrice() const { return Saturate(std::int64_t{iCargoLevel} * 50 + 200); }

int US::GetDrillUpgradePrice() const { return Saturate(std::int64_t{iDrillLevel} * 75 + 200); }

int US::GetFuelUpgradePrice() const { return Saturate(std::int64_t{iFuelLevel} * 100 + 200); }

int US::GetBombCapacityUpgradePrice() const { return Saturate(std::int64_t{iBombCapacityLevel} * 200 + 300); }

int US::GetBombBuyPrice() const { return Saturate(std::int64_t{iBombCount} * iBombBuyPrice + iBombBuyPrice); }

int US::GetSubTypePrice(int iCellY) { return 3 - iCellY / 40; }

}  // namespace underdig
