/*
 * Pins down what one cell of the mine answers about itself: what it holds, whether it can be dug,
 * what it is worth, which picture it shows and when a change marks its parcel as needing to be
 * saved. The fixture installs a parcel window whose picture fields all point to different sprites,
 * and a log sink that collects lines, so tests can compare pictures by address and see exactly
 * what was logged. Both are static state, set before and cleared after each test. Most cells come
 * from MakeCell, which leaves the parcel unmarked.
 */
#include "world/cell_info.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/sprite.h"
#include "platform/log.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"

namespace underdig {
namespace {

using CT = CellInfo::CellTypes;
using CST = CellInfo::CellSubTypes;

// Every setter gets false, so a parcel passed in is still unmarked when the test begins. Cells are
// revealed by default, because an unseen one would show the unknown picture.
CellInfo MakeCell(CT type, CST sub, bool revealed = true, Parcel* parcel = nullptr) {
  CellInfo ci(parcel);
  ci.SetCellType(type, false);
  ci.SetCellSubType(sub, false);
  ci.SetRevealed(revealed, false);
  return ci;
}

// A parcel window with a distinct picture in every field and captured log lines.
class CellInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParcelMngr::ins = &mngr;
    // The sink holds a pointer to this fixture, so TearDown must remove it before the fixture
    // goes. Each line arrives as a view and is copied into a string.
    Log::SetSink([this](Log::Level, std::string_view line) { logLines.emplace_back(line); });
    // The order follows the numeric values of the materials, from Grass at -9 to Spectralite at
    // 17, with the unknown picture last. SpriteOf relies on it, so a new material must be put in
    // its numeric place.
    const std::array<const engine::Sprite**, 28> fields = {
        &mngr.spriteGrass,      &mngr.spriteGrassBg,   &mngr.spriteDirt_0,      &mngr.spriteDirt_1,
        &mngr.spriteDirt_2,     &mngr.spriteDirt_3,    &mngr.spriteDirt_Bg,     &mngr.spriteStone_0,
        &mngr.spriteStone_1,    &mngr.spriteCoal,      &mngr.spriteCopper,      &mngr.spriteIron,
        &mngr.spriteSilver,     &mngr.spriteLapis,     &mngr.spriteGold,        &mngr.spriteDiamond,
        &mngr.spritePlatinum,   &mngr.spriteSapphire,  &mngr.spriteEmerland,    &mngr.spriteTopaz,
        &mngr.spriteAmethyst,   &mngr.spriteRuby,      &mngr.spriteTungsten,    &mngr.spriteMithrill,
        &mngr.spriteAdamantite, &mngr.spriteMysterite, &mngr.spriteSpectralite, &mngr.spriteUnknown};
    // The sprites stay blank; only their addresses tell them apart.
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = &sprites[i];
  }
  void TearDown() override {
    ParcelMngr::ins = nullptr;
    Log::SetSink({});
  }
  // The picture the parcel window holds for a material, by its place in the field order.
  const engine::Sprite* SpriteOf(CT type) const {
    // Materials start at -9, so adding 9 gives the index: Grass is 0, Coal is 9 and Spectralite is
    // 26. CT::None has no picture and must not be passed.
    return &sprites[static_cast<size_t>(static_cast<int>(type) + 9)];
  }
  const engine::Sprite* Unknown() const { return &sprites[27]; }

  ParcelMngr mngr;
  std::array<engine::Sprite, 28> sprites;
  std::vector<std::string> logLines;
};

TEST_F(CellInfoTest, FreshRecordHoldsNothingAtFullHealth) {
  Parcel parcel;
  // The record is const, so the flag checked at the end can only have been touched by
  // construction.
  const CellInfo ci(&parcel);
  EXPECT_EQ(ci.GetCellType(), CT::None);
  EXPECT_EQ(ci.GetCellSubType(), CST::None);
  EXPECT_EQ(ci.GetHealth(), 100.0f);
  EXPECT_EQ(ci.GetHealthMax(), 100.0f);
  EXPECT_FALSE(ci.IsRevealed());
  EXPECT_EQ(ci.GetParcel(), &parcel);
  EXPECT_FALSE(parcel.bTempFileDirty);
}

TEST_F(CellInfoTest, Predicates) {
  struct Case {
    CT type;
    CST sub;
    // The expected answers, in the order in which they are checked below.
    bool tube, mineral, stone, empty, stoneFall, dig;
  };
  // Some rows show which part of a cell decides. A tube sub-type makes even Dirt_0 a tube that
  // cannot be dug. A chest on a dug background leaves the cell empty but holds a stone up, while a
  // key, a coin bag or a teleport stone does not. The same chest inside Dirt_0 changes nothing,
  // and the cell is dug like plain dirt. CT::None can be dug yet is not empty.
  const Case cases[] = {
      {CT::Stone_1, CST::None, false, false, true, false, false, false},
      {CT::Stone_0, CST::None, false, false, true, false, false, false},
      {CT::Dirt_Bg, CST::TubeTB, true, false, false, false, false, false},
      {CT::Dirt_Bg, CST::TubeLR, true, false, false, false, false, false},
      {CT::Dirt_Bg, CST::TubeLT, true, false, false, false, false, false},
      {CT::GrassBg, CST::TubeTR, true, false, false, false, false, false},
      {CT::Dirt_Bg, CST::GoldKey, false, false, false, true, true, false},
      {CT::Dirt_Bg, CST::GoldChest, false, false, false, true, false, false},
      {CT::Dirt_Bg, CST::SilverChest, false, false, false, true, false, false},
      {CT::Dirt_Bg, CST::TeleportStone, false, false, false, true, true, false},
      {CT::Dirt_Bg, CST::CoinBag, false, false, false, true, true, false},
      {CT::Dirt_Bg, CST::None, false, false, false, true, true, false},
      {CT::GrassBg, CST::None, false, false, false, true, true, false},
      {CT::None, CST::None, false, false, false, false, false, true},
      {CT::Grass, CST::None, false, false, false, false, false, true},
      {CT::Dirt_0, CST::SilverChest, false, false, false, false, false, true},
      {CT::Dirt_3, CST::None, false, false, false, false, false, true},
      {CT::Dirt_0, CST::TubeBL, true, false, false, false, false, false},
      {CT::Coal, CST::None, false, true, false, false, false, true},
      {CT::Spectralite, CST::None, false, true, false, false, false, true},
      {static_cast<CT>(18), CST::None, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    const CellInfo ci = MakeCell(c.type, c.sub);
    // The trace names the pair, as a failed check would otherwise show only two booleans.
    SCOPED_TRACE(CellInfo::ToString(c.type) + "/" + CellInfo::ToString(c.sub));
    EXPECT_EQ(ci.IsTube(), c.tube);
    EXPECT_EQ(ci.IsMineral(), c.mineral);
    EXPECT_EQ(ci.IsStone(), c.stone);
    EXPECT_EQ(ci.IsEmpty(), c.empty);
    EXPECT_EQ(ci.CanStoneFall(), c.stoneFall);
    EXPECT_EQ(ci.CanDig(), c.dig);
  }
}

TEST_F(CellInfoTest, TubeOpeningsPerSubType) {
  // Openings as "LRTB" with '.' for closed, for every sub-type value and two outside the range.
  const std::vector<std::pair<int, std::string>> cases = {
      {-1, "...."}, {0, "...."},  {1, "...."},  {2, "...."}, {3, "...."}, {4, "...."},
      {5, "...."},  {6, "LR.."},  {7, "..TB"},  {8, ".RT."}, {9, ".R.B"}, {10, "L..B"},
      {11, "L.T."}, {12, "...."}, {13, "...."}, {-2, "...."}};
  // Each opening is asked for separately and written into its own place. Value 8 opens right and
  // top and gives ".RT."; only 6 to 11 open anything, and each of them opens exactly two sides.
  for (const auto& [value, want] : cases) {
    const CST cst = static_cast<CST>(value);
    std::string got = "....";
    if (CellInfo::IsLeftExists(cst)) got[0] = 'L';
    if (CellInfo::IsRightExists(cst)) got[1] = 'R';
    if (CellInfo::IsTopExists(cst)) got[2] = 'T';
    if (CellInfo::IsBottomExists(cst)) got[3] = 'B';
    EXPECT_EQ(got, want) << "sub-type " << value;
  }
}

TEST_F(CellInfoTest, MineralPrices) {
  // The index is the mineral's numeric value, from Coal at 0 to Spectralite at 17. The array takes
  // its length from MineralCount, so if the count grows, the new places hold 0 until a price is
  // added here.
  const int prices[CellInfo::MineralCount] = {10,  20,  35,  50,  75,  100, 150, 200, 250,
                                              300, 350, 400, 500, 650, 700, 750, 850, 1000};
  for (int m = 0; m < CellInfo::MineralCount; ++m) {
    EXPECT_EQ(CellInfo::GetMineralPrice(static_cast<CT>(m)), prices[m])
        << CellInfo::ToString(static_cast<CT>(m));
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(CellInfoTest, PriceOfNonMineralIsZeroAndLoggedByName) {
  // 18 is one past the last mineral and -11 lies below the named values. Neither has a name, so
  // the log shows the number.
  const std::vector<std::pair<CT, std::string>> cases = {{CT::Dirt_0, "Dirt_0"},
                                                         {CT::None, "None"},
                                                         {CT::Stone_1, "Stone_1"},
                                                         {static_cast<CT>(18), "18"},
                                                         {static_cast<CT>(-11), "-11"}};
  for (const auto& [type, name] : cases) {
    // Cleared on every turn, so exactly one line must come from this one call.
    logLines.clear();
    EXPECT_EQ(CellInfo::GetMineralPrice(type), 0);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "CellInfo:GetMineralPrice -> missing price for : " + name);
  }
}

TEST_F(CellInfoTest, SettersMarkTheParcelOnlyWhenAsked) {
  using Setter = void (*)(CellInfo&, bool);
  // The lambdas capture nothing and so convert to plain function pointers. Each sets a value that
  // differs from a fresh record's, which matters for SetRevealed: setting the value it already has
  // marks nothing.
  const std::vector<std::pair<const char*, Setter>> setters = {
      {"SetCellType", [](CellInfo& c, bool d) { c.SetCellType(CT::Gold, d); }},
      {"SetCellSubType", [](CellInfo& c, bool d) { c.SetCellSubType(CST::CoinBag, d); }},
      {"SetHealth", [](CellInfo& c, bool d) { c.SetHealth(12.5f, d); }},
      {"SetHealthMax", [](CellInfo& c, bool d) { c.SetHealthMax(80.0f, d); }},
      {"SetRevealed", [](CellInfo& c, bool d) { c.SetRevealed(true, d); }},
  };
  for (const auto& [name, set] : setters) {
    SCOPED_TRACE(name);
    for (const bool dirty : {false, true}) {
      // A new parcel for every run, since a flag left set by an earlier one would hide a setter
      // that fails to mark.
      Parcel parcel;
      CellInfo ci(&parcel);
      set(ci, dirty);
      EXPECT_EQ(parcel.bTempFileDirty, dirty);
    }
  }
  // The second half checks that the values arrive even when no mark is asked for, here on a record
  // without a parcel.
  CellInfo ci;
  ci.SetCellType(CT::Gold, false);
  ci.SetCellSubType(CST::CoinBag, false);
  ci.SetHealth(12.5f, false);
  ci.SetHealthMax(80.0f, false);
  ci.SetRevealed(true, false);
  EXPECT_EQ(ci.GetCellType(), CT::Gold);
  EXPECT_EQ(ci.GetCellSubType(), CST::CoinBag);
  EXPECT_EQ(ci.GetHealth(), 12.5f);
  EXPECT_EQ(ci.GetHealthMax(), 80.0f);
  EXPECT_TRUE(ci.IsRevealed());
}

TEST_F(CellInfoTest, SetRevealedToTheSameValueMarksNothing) {
  Parcel parcel;
  CellInfo ci = MakeCell(CT::Dirt_0, CST::None, true, &parcel);
  // The cell is already revealed, so asking for a mark has no effect until the value really
  // changes.
  ci.SetRevealed(true, true);
  EXPECT_FALSE(parcel.bTempFileDirty);
  ci.SetRevealed(false, true);
  EXPECT_FALSE(ci.IsRevealed());
  EXPECT_TRUE(parcel.bTempFileDirty);
}

TEST_F(CellInfoTest, CopyTakesTheDataButKeepsTheOwnerAndMarksNothing) {
  Parcel mine, theirs;
  CellInfo src = MakeCell(CT::Ruby, CST::GoldKey, true, &theirs);
  // Both differ from the fresh values of 100, so a copy that leaves out health would be noticed.
  src.SetHealth(3.0f, false);
  src.SetHealthMax(400.0f, false);
  CellInfo dst(&mine);
  dst.CopyCellInfo(src);
  EXPECT_EQ(dst.GetCellType(), CT::Ruby);
  EXPECT_EQ(dst.GetCellSubType(), CST::GoldKey);
  EXPECT_EQ(dst.GetHealth(), 3.0f);
  EXPECT_EQ(dst.GetHealthMax(), 400.0f);
  EXPECT_TRUE(dst.IsRevealed());
  EXPECT_EQ(dst.GetParcel(), &mine);
  EXPECT_FALSE(mine.bTempFileDirty);
  // Marking through the copy shows which parcel it belongs to: its own flag is set and the
  // source's parcel stays unmarked.
  dst.SetFileDirty();
  EXPECT_TRUE(mine.bTempFileDirty);
  EXPECT_FALSE(theirs.bTempFileDirty);
}

TEST_F(CellInfoTest, MarkingWithoutALiveParcelDoesNothing) {
  CellInfo orphan;
  orphan.SetHealth(1.0f, true);  // no parcel at all
  EXPECT_EQ(orphan.GetParcel(), nullptr);

  // A record kept by someone after its parcel went away must not touch the freed parcel
  // (the sanitizer build turns a stray write into a failure).
  auto parcel = std::make_unique<Parcel>();
  CellInfo kept(parcel.get());
  // A copied record has to learn of the parcel's end as well, so both are checked below.
  const CellInfo copy = kept;
  parcel.reset();
  // Asks for a mark after the parcel has been freed. The record must notice this by itself, as
  // nothing tells it.
  kept.SetCellType(CT::Dirt_Bg, true);
  kept.AfterDig();
  EXPECT_EQ(kept.GetParcel(), nullptr);
  EXPECT_EQ(copy.GetParcel(), nullptr);
}

TEST_F(CellInfoTest, AfterDig) {
  struct Case {
    CT before;
    CT after;
  };
  // Grass is the one material here that leaves its own background; minerals, dirt, stone and even
  // None become Dirt_Bg.
  const Case cases[] = {{CT::Grass, CT::GrassBg},      {CT::Gold, CT::Dirt_Bg},    {CT::Dirt_0, CT::Dirt_Bg},
                        {CT::Dirt_2, CT::Dirt_Bg},     {CT::Stone_0, CT::Dirt_Bg}, {CT::None, CT::Dirt_Bg},
                        {CT::Spectralite, CT::Dirt_Bg}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CellInfo::ToString(c.before));
    Parcel parcel;
    // Revealed from the start, so AfterDig has nothing to reveal and therefore marks nothing.
    CellInfo ci = MakeCell(c.before, CST::GoldKey, true, &parcel);
    ci.AfterDig();
    EXPECT_EQ(ci.GetCellType(), c.after);
    // Health falls to 0 while the maximum stays at its fresh 100.
    EXPECT_EQ(ci.GetHealth(), 0.0f);
    EXPECT_EQ(ci.GetHealthMax(), 100.0f);
    EXPECT_EQ(ci.GetCellSubType(), CST::GoldKey);  // collecting is the robot's business
    EXPECT_FALSE(parcel.bTempFileDirty);           // already seen: drilling has marked it
  }
}

TEST_F(CellInfoTest, AfterDigRevealsAnUnseenCellAndMarksIt) {
  Parcel parcel;
  // Not revealed, unlike the cells in the test above: here the mark comes from the change to
  // revealed.
  CellInfo ci = MakeCell(CT::Iron, CST::None, false, &parcel);
  ci.AfterDig();
  EXPECT_TRUE(ci.IsRevealed());
  EXPECT_EQ(ci.GetCellType(), CT::Dirt_Bg);
  EXPECT_TRUE(parcel.bTempFileDirty);
}

TEST_F(CellInfoTest, SpriteOfEveryKnownMaterial) {
  // Walks the numeric values, which have no gaps from -9 to 17, so all 27 materials are covered,
  // backgrounds included.
  for (int v = static_cast<int>(CT::Grass); v <= static_cast<int>(CT::Spectralite); ++v) {
    const CT type = static_cast<CT>(v);
    EXPECT_EQ(MakeCell(type, CST::None).GetSprite(), SpriteOf(type)) << CellInfo::ToString(type);
  }
  // The loop trusts SpriteOf and its index. These lines tie that index to named fields at both
  // ends and around the border between stone and minerals.
  EXPECT_EQ(SpriteOf(CT::Grass), mngr.spriteGrass);
  EXPECT_EQ(SpriteOf(CT::Stone_1), mngr.spriteStone_1);
  EXPECT_EQ(SpriteOf(CT::Coal), mngr.spriteCoal);
  EXPECT_EQ(SpriteOf(CT::Spectralite), mngr.spriteSpectralite);
  EXPECT_EQ(CellInfo::GetMineralSprite(CT::Emerland), mngr.spriteEmerland);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(CellInfoTest, UnseenCellShowsTheUnknownPictureWhateverItIs) {
  // None is in the list because it has no picture of its own and would be logged if revealed. An
  // unseen cell must be answered before its material is looked up, so the log stays empty.
  for (const CT type : {CT::Diamond, CT::Spectralite, CT::Stone_0, CT::Grass, CT::None}) {
    EXPECT_EQ(MakeCell(type, CST::GoldChest, false).GetSprite(), Unknown()) << CellInfo::ToString(type);
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(CellInfoTest, MissingSpriteIsLoggedByName) {
  const std::string prefix = "CellInfo:GetSprite/GetMineralSprite -> missing sprite for : ";
  EXPECT_EQ(MakeCell(CT::None, CST::None).GetSprite(), nullptr);
  EXPECT_EQ(MakeCell(static_cast<CT>(40), CST::None).GetSprite(), nullptr);
  // Dirt_Bg has a picture when asked for through a cell, but this lookup knows minerals only and
  // reports it as missing.
  EXPECT_EQ(CellInfo::GetMineralSprite(CT::Dirt_Bg), nullptr);
  // One line per miss, in the order of the calls; 40 has no name and appears as a number.
  EXPECT_EQ(logLines, (std::vector<std::string>{prefix + "None", prefix + "40", prefix + "Dirt_Bg"}));
}

TEST_F(CellInfoTest, NoParcelWindowGivesNoPictureInsteadOfCrashing) {
  // The three calls below take different ways to a picture: a mineral, plain ground and an unseen
  // cell. Each must check for the window itself. TearDown clears the pointer again, which does no
  // harm.
  ParcelMngr::ins = nullptr;
  EXPECT_EQ(MakeCell(CT::Gold, CST::None).GetSprite(), nullptr);
  EXPECT_EQ(MakeCell(CT::Dirt_0, CST::None).GetSprite(), nullptr);
  EXPECT_EQ(MakeCell(CT::Dirt_0, CST::None, false).GetSprite(), nullptr);
}

TEST_F(CellInfoTest, EnumerationNames) {
  // The last three have no name and are written as numbers. INT32_MIN is the extreme case, since
  // its positive counterpart does not fit in an int.
  const std::vector<std::pair<CT, std::string>> types = {
      {CT::None, "None"},
      {CT::Grass, "Grass"},
      {CT::GrassBg, "GrassBg"},
      {CT::Dirt_0, "Dirt_0"},
      {CT::Dirt_Bg, "Dirt_Bg"},
      {CT::Stone_1, "Stone_1"},
      {CT::Coal, "Coal"},
      {CT::Emerland, "Emerland"},
      {CT::Mithrill, "Mithrill"},
      {CT::Spectralite, "Spectralite"},
      {static_cast<CT>(18), "18"},
      {static_cast<CT>(-11), "-11"},
      {static_cast<CT>(INT32_MIN), std::to_string(INT32_MIN)}};
  for (const auto& [v, name] : types) EXPECT_EQ(CellInfo::ToString(v), name);
  // 13 and -2 lie just outside the named sub-types on either side.
  const std::vector<std::pair<CST, std::string>> subs = {{CST::None, "None"},
                                                         {CST::TeleportStone, "TeleportStone"},
                                                         {CST::TeleportStoneGold, "TeleportStoneGold"},
                                                         {CST::TubeLR, "TubeLR"},
                                                         {CST::TubeLT, "TubeLT"},
                                                         {CST::CoinBag, "CoinBag"},
                                                         {static_cast<CST>(13), "13"},
                                                         {static_cast<CST>(-2), "-2"}};
  for (const auto& [v, name] : subs) EXPECT_EQ(CellInfo::ToString(v), name);
}

}  // namespace
}  // namespace underdig
