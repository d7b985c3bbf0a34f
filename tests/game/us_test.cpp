#include "world/us.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "test_dir.h"
#include "world/cargo.h"

namespace underdig {
namespace {

class USTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<SettingsStore>(":memory:");
    Services::settings = store.get();
    Log::SetSink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
  }
  void TearDown() override {
    Log::SetSink({});
    Services::settings = nullptr;
  }
  std::unique_ptr<SettingsStore> store;
  std::vector<std::string> lines;
};

// Every per-game key after the "g_<id>_" prefix, in the order they are written.
std::vector<std::string> GameKeyNames() {
  std::vector<std::string> names = {"iDrillLevel", "iCoinCount",         "iFuelLevel",
                                    "iCargoLevel", "iBombCapacityLevel", "iTeleportStoneCount",
                                    "fFuelRem",    "fTeleportLastX",     "fTeleportLastY"};
  for (int i = 0; i < 18; ++i) names.push_back("listMineralLock_" + std::to_string(i));
  for (const char* n : {"iBankVideoReward", "iBestSale", "iTutorialNo", "bWorldBuffered",
                        "bTubeSampleCreated", "iBombCount", "iGoldKeyCount", "iSilverKeyCount", "iMaxDeep"}) {
    names.push_back(n);
  }
  for (int i = 0; i < 5; ++i) {
    for (const char* n : {"listIsMapFav_", "listMapFavX_", "listMapFavY_"})
      names.push_back(n + std::to_string(i));
  }
  return names;
}

// Distinct values in every field, so a key read into the wrong field shows.
void FillProfile(US& us, int base) {
  us.iDrillLevel = base + 1;
  us.iCoinCount = base + 2;
  us.iFuelLevel = base + 3;
  us.iCargoLevel = base + 4;
  us.iBombCapacityLevel = base + 50;
  us.iTeleportStoneCount = base + 6;
  us.fFuelRem = base + 7.25f;
  us.fTeleportLastX = base - 8.5f;
  us.fTeleportLastY = base - 9.75f;
  for (int i = 0; i < 18; ++i) us.listMineralLock[i] = i % 3 == 0;
  us.iBankVideoReward = base + 10;
  us.iBestSale = base + 11;
  us.iTutorialNo = base + 12;
  us.bWorldBuffered = true;
  us.bTubeSampleCreated = true;
  us.AddBomb(base + 13);
  us.iGoldKeyCount = base + 14;
  us.iSilverKeyCount = base + 15;
  us.iMaxDeep = base + 16;
  for (int i = 0; i < 5; ++i) {
    us.listIsMapFav[i] = i % 2 == 1;
    us.listMapFavX[i] = base + 20 + i;
    us.listMapFavY[i] = -(base + 30 + i);
  }
}

void ExpectProfile(const US& us, int base) {
  EXPECT_EQ(us.iDrillLevel, base + 1);
  EXPECT_EQ(us.iCoinCount, base + 2);
  EXPECT_EQ(us.iFuelLevel, base + 3);
  EXPECT_EQ(us.iCargoLevel, base + 4);
  EXPECT_EQ(us.iBombCapacityLevel, base + 50);
  EXPECT_EQ(us.iTeleportStoneCount, base + 6);
  EXPECT_EQ(us.fFuelRem, base + 7.25f);
  EXPECT_EQ(us.fTeleportLastX, base - 8.5f);
  EXPECT_EQ(us.fTeleportLastY, base - 9.75f);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(us.listMineralLock[i], i % 3 == 0) << i;
  EXPECT_EQ(us.iBankVideoReward, base + 10);
  EXPECT_EQ(us.iBestSale, base + 11);
  EXPECT_EQ(us.iTutorialNo, base + 12);
  EXPECT_TRUE(us.bWorldBuffered);
  EXPECT_TRUE(us.bTubeSampleCreated);
  EXPECT_EQ(us.GetBombCount(), base + 13);
  EXPECT_EQ(us.iGoldKeyCount, base + 14);
  EXPECT_EQ(us.iSilverKeyCount, base + 15);
  EXPECT_EQ(us.iMaxDeep, base + 16);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(us.listIsMapFav[i], i % 2 == 1) << i;
    EXPECT_EQ(us.listMapFavX[i], base + 20 + i) << i;
    EXPECT_EQ(us.listMapFavY[i], -(base + 30 + i)) << i;
  }
}

void ExpectNewGame(const US& us) {
  EXPECT_EQ(us.iDrillLevel, 0);
  EXPECT_EQ(us.iCoinCount, 100);
  EXPECT_EQ(us.iFuelLevel, 0);
  EXPECT_EQ(us.iCargoLevel, 0);
  EXPECT_EQ(us.iBombCapacityLevel, 0);
  EXPECT_EQ(us.iTeleportStoneCount, 0);
  EXPECT_EQ(us.fFuelRem, 100.0f);
  EXPECT_EQ(us.fTeleportLastX, 0.0f);
  EXPECT_EQ(us.fTeleportLastY, 100.0f);
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(us.listMineralLock[i]) << i;
  EXPECT_EQ(us.iBankVideoReward, 100);
  EXPECT_EQ(us.iBestSale, 0);
  EXPECT_EQ(us.iTutorialNo, -1);
  EXPECT_FALSE(us.bWorldBuffered);
  EXPECT_FALSE(us.bTubeSampleCreated);
  EXPECT_EQ(us.GetBombCount(), 0);
  EXPECT_EQ(us.iGoldKeyCount, 0);
  EXPECT_EQ(us.iSilverKeyCount, 0);
  EXPECT_EQ(us.iMaxDeep, 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(us.listIsMapFav[i]);
    EXPECT_EQ(us.listMapFavX[i], 0);
    EXPECT_EQ(us.listMapFavY[i], 0);
  }
}

TEST_F(USTest, FirstRunHasEmptySlotsAndSlotZero) {
  {
    US us;
    EXPECT_EQ(US::ins, &us);
    EXPECT_EQ(us.listSlotGameIds, (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(us.iSlotNo, 0);
    EXPECT_EQ(us.iLastGameId, -1);
    // At creation, before any game is loaded, the minerals are not locked yet.
    for (bool lock : us.listMineralLock) EXPECT_FALSE(lock);
    EXPECT_EQ(us.iCoinCount, 100);
    EXPECT_EQ(us.fTeleportLastY, 100.0f);
  }
  EXPECT_EQ(US::ins, nullptr);
  EXPECT_FALSE(store->HasKey("iSlotNo"));  // creating a profile writes nothing
}

TEST_F(USTest, SlotsGetIncreasingGameIdsOnFirstChoiceOnly) {
  {
    US us;
    us.SetSlot(1);
    EXPECT_EQ(us.listSlotGameIds[1], 0);
    EXPECT_EQ(us.GetGameId(), 0);
    EXPECT_EQ(store->GetInt("iSlotNo", -9), 1);
    // The new game is listed only with its first values.
    EXPECT_FALSE(store->HasKey("listSlotGameIds_1"));
    ASSERT_TRUE(us.SaveGame());
    EXPECT_EQ(store->GetInt("listSlotGameIds_1", -9), 0);
    EXPECT_EQ(store->GetInt("iLastGameId", -9), 0);
    EXPECT_EQ(store->GetInt("listSlotGameIds_0", -9), -1);
    EXPECT_EQ(store->GetInt("listSlotGameIds_2", -9), -1);
    EXPECT_TRUE(store->HasKey("g_0_iCoinCount"));

    us.SetSlot(0);
    EXPECT_EQ(us.GetGameId(), 1);
    ASSERT_TRUE(us.SaveGame());
    EXPECT_EQ(store->GetInt("iLastGameId", -9), 1);

    us.SetSlot(1);  // holds a game: nothing handed out
    EXPECT_EQ(us.GetGameId(), 0);
    EXPECT_EQ(us.iLastGameId, 1);
    EXPECT_EQ(store->GetInt("iLastGameId", -9), 1);
    EXPECT_EQ(store->GetInt("iSlotNo", -9), 1);

    us.SetSlot(7);  // clamped to the last slot
    EXPECT_EQ(us.iSlotNo, 2);
    EXPECT_EQ(us.GetGameId(), 2);
    ASSERT_TRUE(us.SaveGame());
    us.SetSlot(-3);
    EXPECT_EQ(us.iSlotNo, 0);
    EXPECT_EQ(us.GetGameId(), 1);
  }
  // The next scene's profile reads the table and the chosen slot back.
  US next;
  EXPECT_EQ(next.listSlotGameIds, (std::array<int, 3>{1, 0, 2}));
  EXPECT_EQ(next.iSlotNo, 0);
  EXPECT_EQ(next.iLastGameId, 2);
}

// A new game whose first write of the profile fails (a full disk) leaves
// its slot empty: never "Load" for a game whose values are not there. The
// next scene's profile, picking the same slot, finds the same new game.
TEST_F(USTest, ASlotListsANewGameOnlyTogetherWithItsValues) {
  {
    US us;
    us.SetSlot(2);
    ASSERT_TRUE(store->Commit());                                        // the frame of the pick ends
    store->SetFloat("poison", std::numeric_limits<float>::quiet_NaN());  // the batch fails as on a full disk
    EXPECT_FALSE(us.SaveGame());
  }
  EXPECT_FALSE(store->HasKey("listSlotGameIds_2"));
  EXPECT_TRUE(store->Keys("g_").empty());
  {
    US again;
    EXPECT_EQ(again.listSlotGameIds[2], -1);
    EXPECT_EQ(again.iSlotNo, 2);
    again.SetSlot(again.iSlotNo);
    EXPECT_EQ(again.GetGameId(), 0);
    ASSERT_TRUE(again.SaveGame());
  }
  US third;
  EXPECT_EQ(third.listSlotGameIds[2], 0);
  EXPECT_EQ(store->GetInt("g_0_iCoinCount", -9), 100);
}

// A store that lost its slot table (kept aside as damaged) must not hand
// out an id that already has files or values: the new game would play on,
// and save over, another game's world.
TEST_F(USTest, ANewGameIdIsPastEveryIdWithFilesOrValues) {
  TestDir dir;
  FileSystem files(dir.path);
  Services::files = &files;
  const struct {
    std::vector<std::string> files;
    std::vector<std::string> keys;
    int expected;
  } cases[] = {
      {{}, {}, 0},
      {{"parcel_game_0_p0_m10.txt"}, {}, 1},
      {{"Advancedparcel_game_7_m10_p0.txt", "parcel_temp_3_p0_m10.txt"}, {}, 8},
      {{"parcel_temp_12_p0_m10.txt.staged", "parcel_game_x_p0.txt", "notes_40_.txt"}, {}, 13},
      {{}, {"g_4_iCoinCount"}, 5},
      {{}, {"bag_9_3", "listSlotGameIds_2"}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    store = std::make_unique<SettingsStore>(":memory:");
    Services::settings = store.get();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) std::filesystem::remove(entry);
    for (const std::string& f : c.files) ASSERT_TRUE(files.WriteAllText(files.PathOf(f), "x"));
    for (const std::string& k : c.keys) store->SetInt(k, 1);
    US us;
    us.SetSlot(0);
    EXPECT_EQ(us.GetGameId(), c.expected);
  }
  Services::files = nullptr;
}

TEST_F(USTest, StoredSlotNumberIsClampedAtCreation) {
  const struct {
    int stored, slot;
  } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {3, 2}, {-5, 0}, {std::numeric_limits<int>::min(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store->SetInt("iSlotNo", c.stored);
    US us;
    EXPECT_EQ(us.iSlotNo, c.slot);
  }
}

TEST_F(USTest, NoSlotChosenUsesGameZeroAndLogs) {
  US us;
  us.SetSlot(2);
  us.iSlotNo = -1;
  lines.clear();
  EXPECT_EQ(us.GetGameId(), 0);
  EXPECT_EQ(us.NewGameId(), 0);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"US:GetGameId : invalid slot no", "US:NewGameID : invalid slot no"}));
  EXPECT_EQ(us.iLastGameId, 0);

  // A slot number set past the table is held to its last slot, not read beyond it.
  us.iSlotNo = 5;
  EXPECT_EQ(us.GetGameId(), 0);
  EXPECT_EQ(us.NewGameId(), 1);
  EXPECT_EQ(us.listSlotGameIds, (std::array<int, 3>{-1, -1, 1}));
  ASSERT_TRUE(us.SaveGame());
  EXPECT_EQ(store->GetInt("listSlotGameIds_2", -9), 1);
  EXPECT_EQ(store->GetInt("iSlotNo", -9), 2);
}

// A tampered counter: no overflow, no negative id (an empty slot at every
// start), and no id below one a slot already holds.
TEST_F(USTest, TamperedGameIdCounterNeitherOverflowsNorHandsOutAnIdInUse) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const struct {
    int counter;
    int otherSlot;
    int expected;
  } cases[] = {{kMax, -1, kMax}, {kMax - 1, -1, kMax}, {std::numeric_limits<int>::min(), -1, 0},
               {-7, 4, 5},       {2, 9, 10},           {kMax, kMax, kMax}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.counter) + " / " + std::to_string(c.otherSlot));
    store = std::make_unique<SettingsStore>(":memory:");
    Services::settings = store.get();
    store->SetInt("iLastGameId", c.counter);
    store->SetInt("listSlotGameIds_1", c.otherSlot);
    {
      US us;
      us.SetSlot(0);
      EXPECT_EQ(us.GetGameId(), c.expected);
      ASSERT_TRUE(us.SaveGame());
    }
    // The next start finds the same game in the slot.
    US again;
    again.SetSlot(0);
    EXPECT_EQ(again.GetGameId(), c.expected);
    EXPECT_EQ(store->GetInt("iLastGameId", -9), c.expected);
  }
}

// Stored values beyond what play can reach are held within a billion, so
// that what play adds to them cannot overflow.
TEST_F(USTest, StoredValuesBeyondPlayAreHeldWithinBounds) {
  US us;
  us.SetSlot(0);
  store->SetInt("g_0_iCoinCount", std::numeric_limits<int>::max());
  store->SetInt("g_0_iDrillLevel", std::numeric_limits<int>::min());
  store->SetInt("g_0_listMapFavX_0", -5);
  store->SetFloat("g_0_fTeleportLastX", std::numeric_limits<float>::infinity());
  store->SetInt("bag_0_3", std::numeric_limits<int>::max());
  us.LoadGame();
  EXPECT_EQ(us.iCoinCount, 1'000'000'000);
  EXPECT_EQ(us.iDrillLevel, -1'000'000'000);
  EXPECT_EQ(us.listMapFavX[0], -5);
  EXPECT_EQ(us.fTeleportLastX, 1.0e9f);
  EXPECT_EQ(us.GetInt("bag_0_3", 0), 1'000'000'000);
}

// Found by fuzzing the stored values: a hold read back beyond its capacity
// or with counts below zero showed more free slots than the hold has.
TEST_F(USTest, AStoredHoldComesBackWithinItsCapacity) {
  US us;
  us.SetSlot(0);
  us.LoadGame();
  struct Case {
    int stored;
    int loaded;
  } cases[] = {{std::numeric_limits<int>::max(), 0}, {-7, 0}, {3, 3}};
  for (const Case& c : cases) {
    store->SetInt("bag_0_iContentCount", c.stored);
    store->SetInt("bag_0_5", c.stored);
    Cargo cargo;
    const int capacity = cargo.GetContentCapacity();
    const int expected = c.stored > capacity ? capacity : c.loaded;
    EXPECT_EQ(cargo.iContentCount, expected) << c.stored;
    EXPECT_GE(cargo.listMinerals[5], 0) << c.stored;
    EXPECT_EQ(cargo.AddMineral(CellInfo::CellTypes::Coal), expected < capacity);
    EXPECT_LE(cargo.iContentCount, capacity);
  }
}

TEST_F(USTest, NewGameLoadsTheValuesAtCreationWithEveryMineralLocked) {
  US us;
  us.SetSlot(0);
  FillProfile(us, 3);  // what an earlier game left in memory must not leak
  us.SetSlot(1);
  us.LoadGame();
  ExpectNewGame(us);
}

TEST_F(USTest, SaveAndLoadRoundTripEveryValue) {
  {
    US us;
    us.SetSlot(2);
    us.LoadGame();
    FillProfile(us, 40);
    us.SaveGame();
    ASSERT_TRUE(store->Commit());
  }
  US us;
  EXPECT_EQ(us.GetGameId(), 0);
  us.LoadGame();
  ExpectProfile(us, 40);
  // A changed value lives in memory until the next save.
  us.iCoinCount = 1;
  us.LoadGame();
  EXPECT_EQ(us.iCoinCount, 42);
}

TEST_F(USTest, GamesInDifferentSlotsKeepTheirOwnValues) {
  US us;
  us.SetSlot(0);
  us.LoadGame();
  FillProfile(us, 100);
  us.SaveGame();
  us.SetSlot(1);
  us.LoadGame();
  ExpectNewGame(us);
  FillProfile(us, 200);
  us.SaveGame();
  us.SetSlot(0);
  us.LoadGame();
  ExpectProfile(us, 100);
  us.SetSlot(1);
  us.LoadGame();
  ExpectProfile(us, 200);
  EXPECT_EQ(store->GetInt("g_0_iCoinCount"), 102);
  EXPECT_EQ(store->GetInt("g_1_iCoinCount"), 202);
}

TEST_F(USTest, SaveWritesTheFiftyOneKeysInOrderWithTheirKinds) {
  TestDir dir;
  const std::string path = dir.path + "/settings.sqlite3";
  store = std::make_unique<SettingsStore>(path);
  Services::settings = store.get();
  {
    US us;
    us.SetSlot(0);
    us.SetSlot(1);  // game 1, so that the id in the prefix is not a default
    us.LoadGame();
    us.SaveGame();
  }
  ASSERT_TRUE(store->Commit());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT key, typeof(value) FROM settings WHERE key LIKE 'g%' ORDER BY rowid", -1,
                         &stmt, nullptr),
      SQLITE_OK);
  std::vector<std::string> keys, kinds;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    kinds.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  std::vector<std::string> expected;
  for (const std::string& name : GameKeyNames()) expected.push_back("g_1_" + name);
  ASSERT_EQ(expected.size(), 51u);
  EXPECT_EQ(keys, expected);
  for (size_t i = 0; i < keys.size() && i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i], keys[i].rfind("g_1_f", 0) == 0 ? "real" : "integer") << keys[i];
  }
  // Flags as 1 and 0.
  SettingsStore check(path);
  EXPECT_EQ(check.GetInt("g_1_listMineralLock_17", -9), 1);
  EXPECT_EQ(check.GetInt("g_1_bWorldBuffered", -9), 0);
}

TEST_F(USTest, StagedSaveLandsWithTheTransactionOnly) {
  TestDir dir;
  FileSystem files(dir.path);
  US us;
  us.SetSlot(1);
  us.LoadGame();
  FillProfile(us, 60);
  {
    SaveTransaction save(files, *store);
    EXPECT_TRUE(us.SaveGame(save));
    EXPECT_FALSE(store->HasKey("g_0_iCoinCount"));  // nothing lands before the commit
    ASSERT_TRUE(save.Commit()) << ::testing::PrintToString(lines);
  }
  us.LoadGame();
  ExpectProfile(us, 60);

  // A value the store cannot take fails the whole save; the last one stands.
  us.iCoinCount = 5;
  us.fFuelRem = std::numeric_limits<float>::quiet_NaN();
  {
    SaveTransaction save(files, *store);
    EXPECT_FALSE(us.SaveGame(save));
    EXPECT_FALSE(save.Commit());
  }
  us.LoadGame();
  ExpectProfile(us, 60);
}

TEST_F(USTest, FlagsReadTrueOnlyForOne) {
  const struct {
    int stored;
    bool flag;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {std::numeric_limits<int>::max(), false}};
  US us;
  us.SetSlot(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    for (const char* key :
         {"g_0_listMineralLock_4", "g_0_bWorldBuffered", "g_0_bTubeSampleCreated", "g_0_listIsMapFav_3"}) {
      store->SetInt(key, c.stored);
    }
    us.LoadGame();
    EXPECT_EQ(us.listMineralLock[4], c.flag);
    EXPECT_TRUE(us.listMineralLock[5]);  // absent: still locked
    EXPECT_EQ(us.bWorldBuffered, c.flag);
    EXPECT_EQ(us.bTubeSampleCreated, c.flag);
    EXPECT_EQ(us.listIsMapFav[3], c.flag);
  }
  // An unlocked mineral is stored as 0 and stays unlocked.
  us.listMineralLock[9] = false;
  us.SaveGame();
  EXPECT_EQ(store->GetInt("g_0_listMineralLock_9", -9), 0);
  us.LoadGame();
  EXPECT_FALSE(us.listMineralLock[9]);
}

TEST_F(USTest, PlainKeysAndMissingStore) {
  US us;
  EXPECT_EQ(us.GetInt("bag_0_iContentCount", 7), 7);
  us.SaveInt("bag_0_iContentCount", 3);
  EXPECT_EQ(us.GetInt("bag_0_iContentCount", 7), 3);
  EXPECT_EQ(store->GetInt("bag_0_iContentCount"), 3);

  // Without a store a save could only pretend: the program stops and says why.
  Services::settings = nullptr;
  Log::SetSink({});
  EXPECT_DEATH(us.SaveGame(), "Services:Settings : not set .*SaveGame");
  EXPECT_DEATH(us.LoadGame(), "Services:Settings : not set .*LoadGame");
  EXPECT_DEATH(us.GetInt("x", 5), "Services:Settings : not set");
}

TEST_F(USTest, LevelFormulas) {
  const struct {
    int level;
    float drillForce, fuelTank, nextFuelTank;
    int bombCapacity, nextBombCapacity, cargoPrice, drillPrice, fuelPrice, bombCapacityPrice;
  } cases[] = {
      {0, 150, 100, 110, 2, 3, 200, 200, 200, 300},  {1, 175, 110, 120, 3, 4, 250, 275, 300, 500},
      {2, 200, 120, 130, 4, 5, 300, 350, 400, 700},  {3, 225, 130, 140, 5, 6, 350, 425, 500, 900},
      {4, 250, 140, 150, 6, 7, 400, 500, 600, 1100}, {40, 1150, 500, 510, 42, 43, 2200, 3200, 4200, 8300},
  };
  US us;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    us.iDrillLevel = us.iFuelLevel = us.iCargoLevel = us.iBombCapacityLevel = c.level;
    EXPECT_EQ(us.GetDrillForce(), c.drillForce);
    EXPECT_EQ(us.GetFuelCapacity(), c.fuelTank);
    EXPECT_EQ(us.GetFuelNextLevelCapacity(), c.nextFuelTank);
    EXPECT_EQ(us.GetBombCapacity(), c.bombCapacity);
    EXPECT_EQ(us.GetBombNextLevelCapacity(), c.nextBombCapacity);
    EXPECT_EQ(us.GetCargoUpgradePrice(), c.cargoPrice);
    EXPECT_EQ(us.GetDrillUpgradePrice(), c.drillPrice);
    EXPECT_EQ(us.GetFuelUpgradePrice(), c.fuelPrice);
    EXPECT_EQ(us.GetBombCapacityUpgradePrice(), c.bombCapacityPrice);
  }
  EXPECT_EQ(us.GetDriveFuelConsumtion(), 0.5f);
  EXPECT_EQ(us.GetSoilDigginFuelConsumption(), 1.0f);
  EXPECT_EQ(us.GetMineralDigginFuelConsuption(), 2.0f);

  // A level beyond any price in range saturates rather than turning negative.
  us.iDrillLevel = us.iFuelLevel = us.iCargoLevel = us.iBombCapacityLevel = std::numeric_limits<int>::max();
  EXPECT_EQ(us.GetDrillUpgradePrice(), std::numeric_limits<int>::max());
  EXPECT_EQ(us.GetBombCapacityUpgradePrice(), std::numeric_limits<int>::max());
  EXPECT_EQ(us.GetBombCapacity(), std::numeric_limits<int>::max());
  EXPECT_GT(us.GetFuelCapacity(), 0.0f);
}

TEST_F(USTest, BombsStayWithinZeroAndCapacity) {
  const struct {
    int capacityLevel, held, add, after;
  } cases[] = {
      {0, 2, 1, 2},
      {0, 0, -1, 0},
      {0, 1, 1, 2},
      {0, 0, 5, 2},
      {3, 2, 2, 4},
      {3, 4, -10, 0},
      {1, 3, 0, 3},
      {0, 2, std::numeric_limits<int>::max(), 2},
      {0, 1, std::numeric_limits<int>::min(), 0},
  };
  US us;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacityLevel << " " << c.held << " " << c.add);
    us.iBombCapacityLevel = 10;
    us.AddBomb(-100);
    us.AddBomb(c.held);
    us.iBombCapacityLevel = c.capacityLevel;
    us.AddBomb(c.add);
    EXPECT_EQ(us.GetBombCount(), c.after);
  }
  // Raising the capacity keeps the bombs held; the price follows the count.
  us.iBombCapacityLevel = 0;
  us.AddBomb(-100);
  const int prices[] = {30, 60, 90};
  for (int held = 0; held < 3; ++held) {
    us.iBombCapacityLevel = held;
    EXPECT_EQ(us.GetBombCount(), held);
    EXPECT_EQ(us.GetBombBuyPrice(), prices[held]);
    us.AddBomb(1);
  }
  EXPECT_EQ(us.GetBombCount(), 3);
  // A capacity below zero still never gives a negative count.
  us.iBombCapacityLevel = -5;
  us.AddBomb(1);
  EXPECT_EQ(us.GetBombCount(), 0);
}

TEST(USPriceTest, PlacingPriceRisesOneCoinEveryFortyRows) {
  const struct {
    int row, price;
  } cases[] = {{0, 3},   {-1, 3},   {-39, 3},  {-40, 4},   {-79, 4},
               {-80, 5}, {-119, 5}, {-120, 6}, {-400, 13}, {1, 3}};
  for (const auto& c : cases) EXPECT_EQ(US::GetSubTypePrice(c.row), c.price) << c.row;
}

}  // namespace
}  // namespace underdig

namespace underdig {
namespace {

// The HUD hears of every change of a counter it shows from the one place
// that makes it, and of nothing that changed nothing.
TEST_F(USTest, TheHudIsToldOfEveryCounterChange) {
  struct Hud : US::HudLink {
    std::vector<US::Counter> told;
    void CounterChanged(US::Counter c) override { told.push_back(c); }
  } hud;
  US::hud = &hud;
  US us;
  Cargo cargo;
  hud.told.clear();  // a new hold starts empty and says so
  using C = US::Counter;
  us.EarnCoins(std::numeric_limits<int>::max());
  EXPECT_EQ(us.iCoinCount, std::numeric_limits<int>::max());  // saturated
  us.EarnCoins(0);
  us.SpendCoins(7);
  us.SetFuelRem(3.5f);
  us.UpgradeFuel();
  us.UpgradeCargo();
  EXPECT_TRUE(cargo.AddMineral(static_cast<CellInfo::CellTypes>(0)));
  cargo.ClearCargo();
  us.AddBomb(1);
  us.AddTeleportStones(std::numeric_limits<int>::min());
  EXPECT_EQ(us.iTeleportStoneCount, std::numeric_limits<int>::min());  // saturated
  EXPECT_EQ(hud.told, (std::vector<C>{C::Coins, C::Coins, C::Fuel, C::Fuel, C::Hold, C::Hold, C::Hold,
                                      C::Bombs, C::Stones}));
  EXPECT_EQ(us.iCoinCount, std::numeric_limits<int>::max() - 7);
  EXPECT_EQ(us.fFuelRem, 3.5f);
  US::hud = nullptr;
}

}  // namespace
}  // namespace underdig
