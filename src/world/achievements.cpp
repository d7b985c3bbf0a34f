/*
 * Judges which milestones a game has reached by comparing its records and upgrade levels with
 * fixed thresholds. An achievement is known by its index alone, which ties together its text in
 * List, its test in Met and its mark in the records. Met changes nothing; Update runs the tests
 * and sets the marks.
 */
#include "world/achievements.h"

#include <algorithm>

#include "world/us.h"

namespace underdig {

namespace {
// Minerals by rarity: the dearer, the deeper they lie.
constexpr int kTierStart[] = {0, 5, 9, 13, 18};  // Coal, Gold, Emerland, Tungsten, end

// One dug mineral of the tier is enough. A tier ends just before the next start, so tier 1 covers
// 5 to 8; tier must be 0 to 3.
bool TierDug(const Records& r, int tier) {
  for (int m = kTierStart[tier]; m < kTierStart[tier + 1]; ++m)
    if (r.listMineralsDug[static_cast<size_t>(m)] > 0) return true;
  return false;
}
}  // namespace

const std::array<Achievements::Achievement, Achievements::kCount>& Achievements::List() {
  // The order is fixed by the marks kept per index: moving an entry would hand its mark to another
  // achievement.
  static const std::array<Achievement, kCount> list{{
      {"First Find", "Dig coal, copper, iron, silver or lapis"},
      {"Precious", "Dig gold, diamond, platinum or sapphire"},
      {"Rare Gem", "Dig emerald, topaz, amethyst or ruby"},
      {"Legendary", "Dig one of the five deepest minerals"},
      {"Row -100", "Reach row -100"},
      {"Row -250", "Reach row -250"},
      {"Row -500", "Reach row -500"},
      {"Row -1000", "Reach row -1000"},
      {"Full Hold", "Sell a full hold"},
      {"Fully Tuned", "Every upgrade at level 5"},
      {"Tube Line", "Lay a line of 10 tubes"},
      {"First Jump", "Teleport once"},
      {"Unlocked", "Open a chest with its key"},
      {"Blast Open", "Open a chest with a bomb"},
      {"1,000 Coins", "Earn 1,000 coins"},
      {"10,000 Coins", "Earn 10,000 coins"},
      {"100,000 Coins", "Earn 100,000 coins"},
      {"One Hour", "Play for an hour"},
      {"Safe Hands", "30 minutes without a rescue"},
  }};
  return list;
}

bool Achievements::Met(int i, const US& us) {
  const Records& r = us.records;
  switch (i) {
    case 0:
    case 1:
    case 2:
    case 3:
      return TierDug(r, i);
    case 4:
      return r.iDeepestRow >= 100;
    case 5:
      return r.iDeepestRow >= 250;
    case 6:
      return r.iDeepestRow >= 500;
    case 7:
      return r.iDeepestRow >= 1000;
    case 8:
      return r.iFullHoldSales > 0;
    case 9:
      // The lowest level decides: 5, 5, 5 and 4 give 4, so not yet.
      return std::min({us.iCargoLevel, us.iDrillLevel, us.iFuelLevel, us.iBombCapacityLevel}) >= 5;
    case 10:
      return r.iLongestTubeLine >= 10;
    case 11:
      return r.iTeleports > 0;
    case 12:
      return r.iChestsOpened > 0;
    case 13:
      return r.iChestsByBomb > 0;
    case 14:
      return r.iCoinsEarned >= 1'000;
    case 15:
      return r.iCoinsEarned >= 10'000;
    case 16:
      return r.iCoinsEarned >= 100'000;
    case 17:
      return r.iSecondsPlayed >= 3'600;
    case 18:
      return r.iSecondsSinceRescue >= 1'800;
    default:
      return false;
  }
}

// Earned ones are skipped, so each is returned once and stays earned if its count later falls. A
// jump from 900 to 12,000 coins returns 14 and 15 together.
std::vector<int> Achievements::Update(US& us) {
  std::vector<int> earned;
  for (int i = 0; i < kCount; ++i) {
    if (us.records.Earned(i) || !Met(i, us)) continue;
    us.records.Earn(i);
    earned.push_back(i);
  }
  return earned;
}

}  // namespace underdig
