// The profile and the hold read back from the settings store, as a player
// who edits the store may leave them: whatever the values, loading and the
// sums the game makes with them must not overflow, and what the game then
// holds stays within its bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_setup.h"
#include "platform/settings_store.h"
#include "world/cargo.h"
#include "world/us.h"

using namespace underdig;

namespace {

// Gives 5 shared keys and 70 for each of four game ids, 285 in all. The order matters: inputs pick
// a key by its index, so inserting one changes what stored inputs mean.
std::vector<std::string> Keys() {
  std::vector<std::string> keys = {"listSlotGameIds_0", "listSlotGameIds_1", "listSlotGameIds_2", "iSlotNo",
                                   "iLastGameId"};
  std::vector<std::string> game = {
      "iDrillLevel",         "iCoinCount",      "iFuelLevel",     "iCargoLevel",        "iBombCapacityLevel",
      "iTeleportStoneCount", "fFuelRem",        "fTeleportLastX", "fTeleportLastY",     "iBankVideoReward",
      "iBestSale",           "iTutorialNo",     "bWorldBuffered", "bTubeSampleCreated", "iBombCount",
      "iGoldKeyCount",       "iSilverKeyCount", "iMaxDeep"};
  for (int i = 0; i < 18; ++i) game.push_back("listMineralLock_" + std::to_string(i));
  for (int i = 0; i < 5; ++i)
    for (const char* n : {"listIsMapFav_", "listMapFavX_", "listMapFavY_"})
      game.push_back(n + std::to_string(i));
  for (int id = 0; id < 4; ++id) {
    for (const std::string& g : game) keys.push_back("g_" + std::to_string(id) + "_" + g);
    keys.push_back("bag_" + std::to_string(id) + "_iContentCount");
    for (int i = 0; i < 18; ++i) keys.push_back("bag_" + std::to_string(id) + "_" + std::to_string(i));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup::Instance();
  static const std::vector<std::string> keys = Keys();
  // A new store in memory for each input, so no value from an earlier one can affect the result.
  SettingsStore settings(":memory:");
  Services::settings = &settings;
  // Records of 7 bytes: key (2), kind (1), value (4).
  for (std::size_t at = 0; at + 7 <= size; at += 7) {
    // Two bytes, low one first, wrapped to the table: 30 and 1 give 286, and 286 % 285 picks key
    // 1, listSlotGameIds_1.
    const std::string& key = keys[(data[at] | data[at + 1] << 8) % keys.size()];
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + at + 3, 4);
    // The kind is free of the key's prefix, so an integer key may hold a float. The bits are
    // copied unchanged, which lets NaN and infinities in.
    if (data[at + 2] & 1) {
      float f = 0;
      std::memcpy(&f, &bits, 4);
      settings.SetFloat(key, f);
    } else {
      settings.SetInt(key, static_cast<std::int32_t>(bits));
    }
  }
  settings.Commit();
  {
    US us;
    // The last byte picks one of three slots, and an empty input uses slot 0. When the size is a
    // multiple of 7, that byte is also part of the last record's value.
    us.SetSlot(size ? data[size - 1] % 3 : 0);
    us.LoadGame();
    Cargo cargo;
    // What the heads-up display and the menus work out from them.
    (void)us.GetDrillForce();
    (void)us.GetFuelCapacity();
    (void)us.GetFuelNextLevelCapacity();
    (void)us.GetBombNextLevelCapacity();
    (void)us.GetCargoUpgradePrice();
    (void)us.GetDrillUpgradePrice();
    (void)us.GetFuelUpgradePrice();
    (void)us.GetBombCapacityUpgradePrice();
    (void)us.GetBombBuyPrice();
    us.AddBomb(1);
    // The max keeps the upper bound at zero should the capacity come out negative. The bound has
    // to hold after AddBomb too, also when the bombs were already full.
    UNDERDIG_REQUIRE(us.GetBombCount() >= 0 && us.GetBombCount() <= std::max(0, us.GetBombCapacity()));
    UNDERDIG_REQUIRE(std::isfinite(us.fFuelRem) && std::isfinite(us.fTeleportLastX) &&
                     std::isfinite(us.fTeleportLastY));
    UNDERDIG_REQUIRE(std::abs(us.iCoinCount) <= 1'000'000'000);
    const int capacity = cargo.GetContentCapacity();
    UNDERDIG_REQUIRE(cargo.iContentCount >= 0 && cargo.iContentCount <= std::max(0, capacity));
    for (int n : cargo.listMinerals) UNDERDIG_REQUIRE(n >= 0 && n <= 1'000'000'000);
    // One more mineral may not push a full hold past the capacity read above.
    cargo.AddMineral(CellInfo::CellTypes::Coal);
    UNDERDIG_REQUIRE(cargo.iContentCount <= std::max(0, capacity));
  }
  // The store is a local, so the shared pointer is cleared before it goes.
  Services::settings = nullptr;
  return 0;
}
