/*
 * Keeps a game's running totals and moves them to and from the settings store. Fractional
 * distances and times gather in float parts until they make whole units for the integer counters.
 * Loading, saving, staging and listing keys all walk the fields through ForEach, so they agree on
 * the key names.
 */
#include "world/records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/saturating.h"
#include "platform/save_transaction.h"
#include "platform/settings_store.h"

namespace underdig {

namespace {
constexpr int kMax = std::numeric_limits<int>::max();

// A part of a unit read back from the store: 0..1, NaN as nothing.
float Part(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 0.999999f); }
}  // namespace

// The sum is formed in 64 bits, so adding two ints cannot overflow before it is narrowed; a
// negative result becomes 0.
int Records::Plus(int a, std::int64_t b) { return std::max(0, Saturate(std::int64_t{a} + b)); }

void Records::AddMineral(CellInfo::CellTypes type) {
  const int i = static_cast<int>(type);
  if (i >= 0 && i < CellInfo::MineralCount) Add(listMineralsDug[static_cast<size_t>(i)], 1);
}

namespace {
// Carries whole units from the float part into the counter.
void Carry(int& whole, float& part, float add) {
  // Written as !(add > 0) so that NaN is turned away too, along with zero and negative amounts.
  if (!(add > 0) || !std::isfinite(add)) return;
  const double sum = static_cast<double>(part) + static_cast<double>(add);
  const double units = std::floor(sum);
  // Part 0.75 plus 2.5 makes 3.25: the counter gains 3 and 0.25 stays behind. Units are capped
  // before the cast because converting a double beyond the 64-bit range is undefined.
  whole = Records::Plus(whole, static_cast<std::int64_t>(std::min(units, static_cast<double>(kMax))));
  part = whole == kMax ? 0.0f : static_cast<float>(sum - units);
}
}  // namespace

// The sign is dropped, so movement either way adds to the distance.
void Records::AddDistance(float cells, bool tube) {
  if (tube)
    Carry(iTubeCells, fTubeCellsPart, std::fabs(cells));
  else
    Carry(iCellsDriven, fCellsDrivenPart, std::fabs(cells));
}

void Records::AddSeconds(float seconds) {
  const int before = iSecondsPlayed;
  Carry(iSecondsPlayed, fSecondsPlayedPart, seconds);
  // Adds just the whole seconds Carry produced, so both counters advance together, and both stop
  // once the total is at its maximum.
  Add(iSecondsSinceRescue, std::int64_t{iSecondsPlayed} - before);
}

void Records::Rescued(bool crushed) {
  Add(crushed ? iRescuesCrushed : iRescuesDry, 1);
  // The fractional second is shared with the play time and stays, so the first second after a
  // rescue may come early.
  iSecondsSinceRescue = 0;
}

void Records::SetDeepest(int rowsBelowSurface) { iDeepestRow = std::max(iDeepestRow, rowsBelowSurface); }

void Records::SetLongestTubeLine(int pieces) { iLongestTubeLine = std::max(iLongestTubeLine, pieces); }

int Records::MineralsDug() const {
  int n = 0;
  for (int v : listMineralsDug) n = Plus(n, v);
  return n;
}

bool Records::Earned(int achievement) const {
  // Ids run from 0 to 30; bit 31 is the sign and stays clear, which Load relies on when it clamps
  // negatives to 0.
  return achievement >= 0 && achievement < 31 && (iAchievements >> achievement & 1) != 0;
}

void Records::Earn(int achievement) {
  if (achievement >= 0 && achievement < 31) iAchievements |= std::int32_t{1} << achievement;
}

std::string Records::NumberText(long long v) {
  const unsigned long long u =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  const std::string digits = std::to_string(u);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: 1234567 gets them at i = 1
    // and i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return v < 0 ? "-" + out : out;
}

std::string Records::PlayTimeText(int seconds) {
  seconds = std::max(0, seconds);
  // 3725 seconds reads "1h 02m", and 125 reads "2m 05s"; seconds are dropped from one hour on.
  const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
  if (h > 0) return std::to_string(h) + "h " + mm + "m";
  return std::to_string(m) + "m " + (s < 10 ? "0" : "") + std::to_string(s) + "s";
}

// The closing underscore keeps game 1's keys from being a prefix of game 12's.
std::string Records::Prefix(int gameId) { return "rec_" + std::to_string(gameId) + "_"; }

Records Records::Load(SettingsStore& store, int gameId) {
  Records r;
  const std::string prefix = Prefix(gameId);
  struct Reader {
    SettingsStore& store;
    const std::string& prefix;
    void operator()(const std::string& name, int& field) const {
      field = std::max(0, store.GetInt(prefix + name, 0));
    }
    void operator()(const std::string& name, float& field) const {
      field = Part(store.GetFloat(prefix + name, 0.0f));
    }
  };
  ForEach(r, Reader{store, prefix});
  // Earned bits are a set, not a count: any stored bit pattern stands, the
  // sign bit aside.
  r.iAchievements = std::max(0, store.GetInt(prefix + "iAchievements", 0));
  // Time since the last rescue cannot exceed the time played, whatever the store held.
  r.iSecondsSinceRescue = std::min(r.iSecondsSinceRescue, r.iSecondsPlayed);
  return r;
}

void Records::Save(SettingsStore& store, int gameId) const {
  const std::string prefix = Prefix(gameId);
  struct Writer {
    SettingsStore& store;
    const std::string& prefix;
    void operator()(const std::string& name, int field) const { store.SetInt(prefix + name, field); }
    void operator()(const std::string& name, float field) const { store.SetFloat(prefix + name, field); }
  };
  ForEach(*this, Writer{store, prefix});
}

bool Records::Stage(SaveTransaction& save, int gameId) const {
  const std::string prefix = Prefix(gameId);
  bool ok = true;
  ForEach(*this, [&](const std::string& name, const auto& field) {
    // The staging call comes before && ok, so the remaining fields are still staged after one
    // fails.
    ok = save.StageSetting(prefix + name, field) && ok;
  });
  return ok;
}

std::vector<std::string> Records::KeyNames(int gameId) {
  std::vector<std::string> names;
  const std::string prefix = Prefix(gameId);
  const Records r;
  ForEach(r, [&](const std::string& name, const auto&) { names.push_back(prefix + name); });
  return names;
}

}  // namespace underdig
