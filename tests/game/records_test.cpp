/*
 * Checks the records kept for each game: that they travel with the game's save and come back
 * unchanged, that their counts stop at the limits of int, and that damaged stored values are
 * brought back into range. Records::ForEach drives the helpers, which fill and compare the fields
 * it visits. The fixture puts a store in memory behind Services::settings, which US uses when it
 * loads, and saves reach that store only through a committed SaveTransaction.
 */
#include "world/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "test_dir.h"
#include "world/cargo.h"
#include "world/us.h"

namespace underdig {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

class RecordsTest : public ::testing::Test {
 protected:
  // Each test gets an empty store, and TearDown clears the shared pointer before the fixture's
  // member destroys it.
  void SetUp() override {
    store = std::make_unique<SettingsStore>(":memory:");
    Services::settings = store.get();
  }
  void TearDown() override { Services::settings = nullptr; }
  std::unique_ptr<SettingsStore> store;
};

// A distinct value in every field, so a key read into the wrong field shows.
Records Filled(int base) {
  Records r;
  int n = base;
  // Integers take the running number and floats a fraction from 0.25 to 0.349, below the limit of
  // 1 for a carried part. From base 10 the first field gets 11, or 0.261 if it is a float.
  Records::ForEach(r, [&n](const std::string&, auto& v) {
    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, float>)
      v = 0.25f + 0.001f * static_cast<float>(++n % 100);
    else
      v = ++n;
  });
  // Loading cuts the time since the rescue to the time played, so a larger value would not come
  // back unchanged.
  r.iSecondsSinceRescue = r.iSecondsPlayed - 1;  // a part of the time played
  return r;
}

// Both walks visit the fields in the same order, so the lists compare field by field. A double
// holds each int and float exactly.
void ExpectSame(const Records& a, const Records& b) {
  std::vector<double> va, vb;
  Records::ForEach(a, [&va](const std::string&, const auto& v) { va.push_back(static_cast<double>(v)); });
  Records::ForEach(b, [&vb](const std::string&, const auto& v) { vb.push_back(static_cast<double>(v)); });
  EXPECT_EQ(va, vb);
}

TEST_F(RecordsTest, RecordsLandWithTheGamesSaveUnderKeysOfTheirOwn) {
  TestDir dir;
  FileSystem files(dir.path);
  US us;
  // Slot 0 is chosen first so that slot 1 gets game id 1, on which the rec_1_ keys below depend.
  us.SetSlot(0);
  us.SetSlot(1);  // game 1
  us.LoadGame();
  us.records = Filled(10);
  {
    SaveTransaction save(files, *store);
    ASSERT_TRUE(us.SaveGame(save));
    Cargo hold;
    ASSERT_TRUE(hold.SaveCargo(save));
    EXPECT_FALSE(store->HasKey("rec_1_iCoinsEarned"));  // nothing before the commit
    ASSERT_TRUE(save.Commit());
  }
  const std::vector<std::string> names = Records::KeyNames(1);
  EXPECT_EQ(names.size(), 38u);
  const std::set<std::string> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  for (const std::string& k : names) {
    EXPECT_TRUE(store->HasKey(k)) << k;
    // The game's own keys, the hold's and the shared ones start otherwise.
    EXPECT_EQ(k.rfind("rec_1_", 0), 0u) << k;
  }
  const Records saved = us.records;
  // Emptied first, so that equal records afterwards can only come from the store.
  us.records = Records{};
  us.LoadGame();
  ExpectSame(us.records, saved);
  // Game 0 has nothing of game 1's.
  ExpectSame(Records::Load(*store, 0), Records{});

  // A save refused as a whole keeps the records of the last one.
  us.records.iCoinsEarned = 5;
  // The NaN makes SaveGame refuse, and Commit then fails too. The coin count of 5 is valid by
  // itself and shows whether part of a refused save slips through.
  us.records.fSecondsPlayedPart = std::numeric_limits<float>::quiet_NaN();
  {
    SaveTransaction save(files, *store);
    EXPECT_FALSE(us.SaveGame(save));
    EXPECT_FALSE(save.Commit());
  }
  us.LoadGame();
  ExpectSame(us.records, saved);
}

TEST_F(RecordsTest, CountsSaturateAndNeverGoDown) {
  struct Case {
    int a;
    std::int64_t b;
    int sum;
  } cases[] = {{0, 1, 1},   {kMax - 1, 5, kMax},  {kMax, kMax, kMax},
               {3, -10, 0}, {kMax, -1, kMax - 1}, {0, std::numeric_limits<std::int64_t>::max() / 2, kMax}};
  // The sum is cut to 0..kMax: 3 and -10 give 0, while kMax and -1 still give kMax - 1.
  for (const Case& c : cases) EXPECT_EQ(Records::Plus(c.a, c.b), c.sum) << c.a << " + " << c.b;

  Records r;
  r.iSecondsPlayed = kMax - 1;
  // Two steps of 0.75 make 1.5, so one whole second carries over and reaches kMax exactly.
  r.AddSeconds(0.75f);
  r.AddSeconds(0.75f);
  EXPECT_EQ(r.iSecondsPlayed, kMax);
  r.AddSeconds(1e30f);
  r.AddSeconds(std::numeric_limits<float>::infinity());
  r.AddSeconds(std::numeric_limits<float>::quiet_NaN());
  r.AddSeconds(-5);
  EXPECT_EQ(r.iSecondsPlayed, kMax);
  EXPECT_GE(r.fSecondsPlayedPart, 0.0f);
  EXPECT_LT(r.fSecondsPlayedPart, 1.0f);

  // Small steps add up exactly enough: 600 frames of a sixtieth are ten seconds.
  Records t;
  for (int i = 0; i < 600; ++i) t.AddSeconds(1.0f / 60);
  // A sixtieth has no exact float, so the last carry may be just short; both outcomes are
  // accepted.
  EXPECT_TRUE(t.iSecondsPlayed == 10 || (t.iSecondsPlayed == 9 && t.fSecondsPlayedPart > 0.999f));
  EXPECT_EQ(t.iSecondsSinceRescue, t.iSecondsPlayed);
  t.Rescued(true);
  EXPECT_EQ(t.iRescuesCrushed, 1);
  EXPECT_EQ(t.iSecondsSinceRescue, 0);

  // Distance in either direction counts, and tubes apart.
  t.AddDistance(-2.5f, false);
  t.AddDistance(0.75f, false);
  t.AddDistance(3, true);
  EXPECT_EQ(t.iCellsDriven, 3);
  EXPECT_FLOAT_EQ(t.fCellsDrivenPart, 0.25f);
  EXPECT_EQ(t.iTubeCells, 3);

  t.SetDeepest(40);
  t.SetDeepest(-1);
  t.SetDeepest(12);
  EXPECT_EQ(t.iDeepestRow, 40);

  US us;
  us.iCoinCount = kMax - 3;
  // Only 3 coins fit in the purse, yet the record counts all 10.
  us.EarnCoins(10);
  EXPECT_EQ(us.iCoinCount, kMax);
  EXPECT_EQ(us.records.iCoinsEarned, 10);
  us.records.iCoinsEarned = kMax;
  us.EarnCoins(10);
  EXPECT_EQ(us.records.iCoinsEarned, kMax);
  us.SpendCoins(kMax);
  EXPECT_EQ(us.iCoinCount, 0);
  EXPECT_EQ(us.records.iCoinsSpent, kMax);
  us.EarnCoins(-5);  // nothing is earned by a negative amount
  EXPECT_EQ(us.iCoinCount, 0);
}

TEST_F(RecordsTest, DamagedStoredRecordsComeBackWithinTheirRanges) {
  store->SetInt("rec_3_iCoinsEarned", -40);
  store->SetFloat("rec_3_fCellsDrivenPart", 7.5f);
  store->SetFloat("rec_3_fTubeCellsPart", -1);
  store->SetInt("rec_3_iSecondsPlayed", 100);
  store->SetInt("rec_3_iSecondsSinceRescue", 5000);
  store->SetInt("rec_3_iAchievements", -1);
  const Records r = Records::Load(*store, 3);
  EXPECT_EQ(r.iCoinsEarned, 0);
  EXPECT_GE(r.fCellsDrivenPart, 0.0f);
  EXPECT_LT(r.fCellsDrivenPart, 1.0f);
  EXPECT_EQ(r.fTubeCellsPart, 0.0f);
  EXPECT_EQ(r.iSecondsSinceRescue, 100);
  EXPECT_EQ(r.iAchievements, 0);
}

}  // namespace
}  // namespace underdig
