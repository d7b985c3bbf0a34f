/*
 * Keeps the rules of a single underground cell: changing its data, classifying it, pricing and
 * picturing it, and generating new ones from world coordinates. The classifying methods read just
 * the material and the sub-type and build on a few shared tests, so what counts as dug or as a
 * tube is decided in one place. Setters write the record first and then, on request, mark the
 * owning parcel, which is reached through a lifetime check. GetRandomCell fills a record directly,
 * past the setters, working down from fixed start cells to stone, minerals and finally soil with a
 * possible item.
 */
#include "world/cell_info.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/services.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"

namespace underdig {

namespace {

using CellTypes = CellInfo::CellTypes;
using CellSubTypes = CellInfo::CellSubTypes;

constexpr int kFirstCellType = static_cast<int>(CellTypes::None);
// Follows the order of the enumeration, which starts at -10, so the index is the value plus 10:
// Gold is 5 and sits at index 15. A new material needs its name at the matching place, or the
// names after it shift.
constexpr std::array<const char*, 28> kCellTypeNames = {
    "None",     "Grass",   "GrassBg",  "Dirt_0",   "Dirt_1",     "Dirt_2",    "Dirt_3",
    "Dirt_Bg",  "Stone_0", "Stone_1",  "Coal",     "Copper",     "Iron",      "Silver",
    "Lapis",    "Gold",    "Diamond",  "Platinum", "Sapphire",   "Emerland",  "Topaz",
    "Amethyst", "Ruby",    "Tungsten", "Mithrill", "Adamantite", "Mysterite", "Spectralite"};

constexpr int kFirstCellSubType = static_cast<int>(CellSubTypes::None);
constexpr std::array<const char*, 14> kCellSubTypeNames = {"None",      "TeleportStone", "TeleportStoneGold",
                                                           "GoldChest", "SilverChest",   "GoldKey",
                                                           "SilverKey", "TubeLR",        "TubeTB",
                                                           "TubeTR",    "TubeRB",        "TubeBL",
                                                           "TubeLT",    "CoinBag"};

// Indexed directly by the mineral's value: Coal, 0, costs 10 and Spectralite, 17, costs 1000. If
// MineralCount grows without a new price here, the added entry silently becomes 0.
constexpr std::array<int, CellInfo::MineralCount> kMineralPrices = {
    10, 20, 35, 50, 75, 100, 150, 200, 250, 300, 350, 400, 500, 650, 700, 750, 850, 1000};

bool IsMineralValue(CellTypes t) {
  const int v = static_cast<int>(t);
  return v >= 0 && v < CellInfo::MineralCount;
}

bool IsDug(CellTypes t) { return t == CellTypes::Dirt_Bg || t == CellTypes::GrassBg; }

void LogMissingSprite(CellTypes t) {
  Log::Info("CellInfo:GetSprite/GetMineralSprite -> missing sprite for : " + CellInfo::ToString(t));
}

}  // namespace

CellInfo::CellInfo(Parcel* parcelOwner) : parcel(parcelOwner) {
  if (parcel) parcelLife_ = parcel->LifeToken();
}

// A raw pointer cannot show that its target is gone, so the life token is asked as well.
Parcel* CellInfo::GetParcel() const { return parcel && !parcelLife_.expired() ? parcel : nullptr; }

void CellInfo::SetCellType(CellTypes cellTypeNew, bool bSetFileDirty) {
  cellType = cellTypeNew;
  if (bSetFileDirty) SetFileDirty();
}

void CellInfo::SetCellSubType(CellSubTypes cellSubTypeNew, bool bSetFileDirty) {
  cellSubType = cellSubTypeNew;
  if (bSetFileDirty) SetFileDirty();
}

void CellInfo::SetHealth(float fHealthNew, bool bSetFileDirty) {
  fHealth = fHealthNew;
  if (bSetFileDirty) SetFileDirty();
}

void CellInfo::SetHealthMax(float fHealthMaxNew, bool bSetFileDirty) {
  fHealthMax = fHealthMaxNew;
  if (bSetFileDirty) SetFileDirty();
}

void CellInfo::SetRevealed(bool bRevealedNew, bool bSetFileDirty) {
  // Leaving early keeps an unchanged cell from marking the parcel; the other setters mark it even
  // when the value stays the same.
  if (bRevealedNew == bRevealed) return;
  bRevealed = bRevealedNew;
  if (bSetFileDirty) SetFileDirty();
}

// Fields are assigned one by one because assigning the whole object would also take over parcel
// and parcelLife_. A new data field has to be added here by hand.
void CellInfo::CopyCellInfo(const CellInfo& ci) {
  cellType = ci.cellType;
  fHealth = ci.fHealth;
  fHealthMax = ci.fHealthMax;
  cellSubType = ci.cellSubType;
  bRevealed = ci.bRevealed;
}

void CellInfo::SetFileDirty() {
  if (Parcel* p = GetParcel()) p->SetTempFileDirty();
}

void CellInfo::AfterDig() {
  fHealth = 0.0f;
  // Grass leaves a grass background, while soil and minerals alike end as Dirt_Bg. The sub-type is
  // not touched, so an item in the cell outlasts the digging.
  cellType = cellType == CellTypes::Grass ? CellTypes::GrassBg : CellTypes::Dirt_Bg;
  if (!bRevealed) {
    bRevealed = true;
    SetFileDirty();
  }
  // When it was seen before, drilling has already marked the parcel through SetHealth.
}

bool CellInfo::IsTube() const {
  const int v = static_cast<int>(cellSubType);
  // Relies on the six tube values being consecutive, 6 to 11. A sub-type inserted between them
  // would count as a tube.
  return v >= static_cast<int>(CellSubTypes::TubeLR) && v <= static_cast<int>(CellSubTypes::TubeLT);
}

bool CellInfo::IsMineral() const { return IsMineralValue(cellType); }

bool CellInfo::IsStone() const { return cellType == CellTypes::Stone_0 || cellType == CellTypes::Stone_1; }

bool CellInfo::IsEmpty() const { return IsDug(cellType) && !IsTube(); }

bool CellInfo::CanStoneFall() const {
  return IsDug(cellType) && !IsTube() && cellSubType != CellSubTypes::GoldChest &&
         cellSubType != CellSubTypes::SilverChest;
}

bool CellInfo::CanDig() const { return !IsStone() && !IsDug(cellType) && !IsTube(); }

// Each tube shape answers true in exactly two of these four tests: TubeBL here and in
// IsBottomExists, for example. A new shape must be added to the test of each of its ends.
bool CellInfo::IsLeftExists(CellSubTypes cst) {
  return cst == CellSubTypes::TubeLR || cst == CellSubTypes::TubeBL || cst == CellSubTypes::TubeLT;
}

bool CellInfo::IsRightExists(CellSubTypes cst) {
  return cst == CellSubTypes::TubeLR || cst == CellSubTypes::TubeTR || cst == CellSubTypes::TubeRB;
}

bool CellInfo::IsTopExists(CellSubTypes cst) {
  return cst == CellSubTypes::TubeTB || cst == CellSubTypes::TubeTR || cst == CellSubTypes::TubeLT;
}

bool CellInfo::IsBottomExists(CellSubTypes cst) {
  return cst == CellSubTypes::TubeTB || cst == CellSubTypes::TubeRB || cst == CellSubTypes::TubeBL;
}

int CellInfo::GetMineralPrice(CellTypes mineralType) {
  // Must come before the table is read: a negative material cast to size_t would become a huge
  // index.
  if (!IsMineralValue(mineralType)) {
    Log::Info("CellInfo:GetMineralPrice -> missing price for : " + ToString(mineralType));
    return 0;
  }
  return kMineralPrices[static_cast<size_t>(mineralType)];
}

const engine::Sprite* CellInfo::GetMineralSprite(CellTypes mineralType) {
  const ParcelMngr* pm = ParcelMngr::ins;
  // Checked before the manager, so a wrong argument is logged even when no manager exists. A
  // missing manager gives nullptr without a log line.
  if (!IsMineralValue(mineralType)) {
    LogMissingSprite(mineralType);
    return nullptr;
  }
  if (!pm) return nullptr;
  switch (mineralType) {
    case CellTypes::Coal:
      return pm->spriteCoal;
    case CellTypes::Copper:
      return pm->spriteCopper;
    case CellTypes::Iron:
      return pm->spriteIron;
    case CellTypes::Silver:
      return pm->spriteSilver;
    case CellTypes::Lapis:
      return pm->spriteLapis;
    case CellTypes::Gold:
      return pm->spriteGold;
    case CellTypes::Diamond:
      return pm->spriteDiamond;
    case CellTypes::Platinum:
      return pm->spritePlatinum;
    case CellTypes::Sapphire:
      return pm->spriteSapphire;
    case CellTypes::Emerland:
      return pm->spriteEmerland;
    case CellTypes::Topaz:
      return pm->spriteTopaz;
    case CellTypes::Amethyst:
      return pm->spriteAmethyst;
    case CellTypes::Ruby:
      return pm->spriteRuby;
    case CellTypes::Tungsten:
      return pm->spriteTungsten;
    case CellTypes::Mithrill:
      return pm->spriteMithrill;
    case CellTypes::Adamantite:
      return pm->spriteAdamantite;
    case CellTypes::Mysterite:
      return pm->spriteMysterite;
    case CellTypes::Spectralite:
      return pm->spriteSpectralite;
    default:
      return nullptr;
  }
}

const engine::Sprite* CellInfo::GetSprite() const {
  const ParcelMngr* pm = ParcelMngr::ins;
  // Tested before the material, so an unseen cell shows nothing of its content and causes no
  // missing-sprite log line.
  if (!bRevealed) return pm ? pm->spriteUnknown : nullptr;
  if (IsMineral()) return GetMineralSprite(cellType);
  switch (cellType) {
    case CellTypes::Grass:
      return pm ? pm->spriteGrass : nullptr;
    case CellTypes::GrassBg:
      return pm ? pm->spriteGrassBg : nullptr;
    case CellTypes::Dirt_0:
      return pm ? pm->spriteDirt_0 : nullptr;
    case CellTypes::Dirt_1:
      return pm ? pm->spriteDirt_1 : nullptr;
    case CellTypes::Dirt_2:
      return pm ? pm->spriteDirt_2 : nullptr;
    case CellTypes::Dirt_3:
      return pm ? pm->spriteDirt_3 : nullptr;
    case CellTypes::Dirt_Bg:
      return pm ? pm->spriteDirt_Bg : nullptr;
    case CellTypes::Stone_0:
      return pm ? pm->spriteStone_0 : nullptr;
    case CellTypes::Stone_1:
      return pm ? pm->spriteStone_1 : nullptr;
    default:
      LogMissingSprite(cellType);
      return nullptr;
  }
}

CellInfo CellInfo::GetRandomCell(int iX, int iY, Parcel* parcelNew) {
  CellInfo ci(parcelNew);
  // 64-bit so that no column or row, however far, overflows the arithmetic.
  const std::int64_t ax = std::llabs(static_cast<std::int64_t>(iX));
  const std::int64_t ay = std::llabs(static_cast<std::int64_t>(iY));

  // Health rises by 5 with each row down: row -10 gives 50 + 50 = 100. The product is formed in 64
  // bits so that a far row cannot overflow it.
  const float fHealthNew = 50.0f - static_cast<float>(std::int64_t{5} * iY);
  ci.fHealth = ci.fHealthMax = fHealthNew;
  ci.bRevealed = iY >= -1 && ax < 10;

  if (iY == 0) {
    ci.cellType = CellTypes::Grass;
    ci.fHealth = ci.fHealthMax = 10.0f;
    return ci;
  }

  // The fixed start: teleport stones every third column and the two chests.
  if (iY == -1) {
    // Gives columns -6, -3, 0, 3 and 6; the remainder of a negative multiple of 3 is 0 too. These
    // fixed cells return before the first draw, so they use up nothing from the random source.
    if (iX % 3 == 0 && ax <= 6) {
      ci.cellType = CellTypes::Dirt_0;
      ci.cellSubType = CellSubTypes::TeleportStone;
      return ci;
    }
    if (ax == 1) {
      ci.cellType = CellTypes::Dirt_0;
      ci.cellSubType = iX == 1 ? CellSubTypes::GoldChest : CellSubTypes::SilverChest;
      return ci;
    }
  }

  Random& rnd = Services::Draws();

  // From here on the order and number of draws are part of the result: adding, removing or
  // swapping one changes the worlds that a seeded source repeats.
  const int c = rnd.Range(0, 100);
  std::int64_t stoneThreshold;
  if (iY >= -9) {
    // In the top rows stone also thickens sideways: column 20 at row -5 gives 20 + 5 + 0 = 25, and
    // from column 64 on it is a flat 35. Deeper rows ignore the column and reach the cap of 30 at
    // row -200.
    stoneThreshold = ax >= 64 ? 35 : std::min<std::int64_t>(30, 20 + ax / 4 + ay / 20);
  } else {
    stoneThreshold = std::min<std::int64_t>(30, 20 + ay / 20);
  }
  if (c < stoneThreshold) {
    // The parity of the same draw picks the stone variant, which saves a second draw.
    ci.cellType = c % 2 == 0 ? CellTypes::Stone_0 : CellTypes::Stone_1;
    return ci;
  }

  if (rnd.Range(0, 100) < 8) {
    // Integer division turns depth into a mineral level: row -10 gives 0, row -25 gives 1 and row
    // -50 gives 2. Level 18, beyond the last mineral, is first reached at row -450 and takes the
    // last branch below.
    const std::int64_t h = ay <= 15 ? ay / 15 : ay <= 35 ? ay / 20 : ay / 25;
    const int r = rnd.Range(0, 100);
    int mineral;
    if (h == 0) {
      if (r < 2) {
        mineral = rnd.Range(0, 4);
      } else {
        mineral = static_cast<int>(r < 20 ? CellTypes::Copper : CellTypes::Coal);
      }
    } else if (h <= 17) {
      const int level = static_cast<int>(h);
      if (r < 15) {
        mineral = level;
      } else if (r < 99) {
        mineral = rnd.Range(0, level + 1);
      } else {
        // The rare find may lie above the level; the cap keeps the bound within the minerals, so
        // level 17 uses 18 instead of 20.
        mineral = rnd.Range(level, std::min(level + 3, MineralCount));
      }
    } else {
      mineral = r < 20 ? rnd.Range(0, 9) : rnd.Range(8, 18);
    }
    ci.cellType = static_cast<CellTypes>(mineral);
    return ci;
  }

  ci.cellType = CellTypes::Dirt_0;
  const float depthFactor = static_cast<float>(1 + ay / 25);
  const float baseTeleport = ay <= 29 ? 0.003f : 0.001f;
  float side;
  if (ay <= 29 && ax <= 19) {
    side = 2.0f;
  } else if (ax <= 20) {
    side = 1.0f;
  } else {
    // Items thin out with distance from the middle: column 40 halves the chances below. The
    // division cannot meet zero, as ax is above 20 here.
    side = 20.0f / static_cast<float>(ax);
  }

  // At row -10, column 5, this is 0.003 * 1 * 2 = 0.006; at row -100, column 5, it is 0.001 * 5 *
  // 1 = 0.005. The cap of 0.02 applies before side is multiplied in.
  if (rnd.Range(0.0f, 1.0f) < std::min(baseTeleport * depthFactor, 0.02f) * side) {
    ci.cellSubType = rnd.Range(0, 10) == 0 ? CellSubTypes::TeleportStoneGold : CellSubTypes::TeleportStone;
    return ci;
  }

  // Key and chest share this chance but draw separately, and the chest is tried only after the key
  // has missed. A cell thus holds at most one item, and earlier kinds take precedence.
  const float goldChance = 0.0015f * side;
  if (rnd.Range(0.0f, 1.0f) < goldChance) {
    ci.cellSubType = CellSubTypes::GoldKey;
    return ci;
  }
  if (rnd.Range(0.0f, 1.0f) < goldChance) {
    ci.cellSubType = CellSubTypes::GoldChest;
    return ci;
  }

  const float silverChance = 0.0025f * side;
  if (rnd.Range(0.0f, 1.0f) < silverChance) {
    ci.cellSubType = CellSubTypes::SilverKey;
    return ci;
  }
  if (rnd.Range(0.0f, 1.0f) < silverChance) {
    ci.cellSubType = CellSubTypes::SilverChest;
    return ci;
  }

  if (rnd.Range(0.0f, 1.0f) < 0.005f * side) ci.cellSubType = CellSubTypes::CoinBag;
  return ci;
}

std::string CellInfo::ToString(CellTypes cellTypeValue) {
  const int v = static_cast<int>(cellTypeValue);
  // Subtracted in 64 bits because a value read as any 32-bit number could overflow an int here.
  const std::int64_t i = std::int64_t{v} - kFirstCellType;
  if (i >= 0 && i < static_cast<std::int64_t>(kCellTypeNames.size()))
    return kCellTypeNames[static_cast<size_t>(i)];
  return std::to_string(v);
}

std::string CellInfo::ToString(CellSubTypes cellSubTypeValue) {
  const int v = static_cast<int>(cellSubTypeValue);
  const std::int64_t i = std::int64_t{v} - kFirstCellSubType;
  if (i >= 0 && i < static_cast<std::int64_t>(kCellSubTypeNames.size()))
    return kCellSubTypeNames[static_cast<size_t>(i)];
  return std::to_string(v);
}

}  // namespace underdig
