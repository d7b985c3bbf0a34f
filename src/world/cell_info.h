#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace underdig {

namespace engine {
struct Sprite;
}
class Parcel;

// The data of one cell of the underground. Owned by its parcel and shared
// with the cell object that shows it. Changes made in play pass
// bSetFileDirty = true so the parcel stores its block when it leaves the
// window; loading from a file passes false.
class CellInfo {
 public:
  // The material; parcel files store the number.
  enum class CellTypes : std::int32_t {
    None = -10,
    Grass = -9,
    GrassBg = -8,
    Dirt_0 = -7,
    Dirt_1 = -6,
    Dirt_2 = -5,
    Dirt_3 = -4,
    Dirt_Bg = -3,
    Stone_0 = -2,
    Stone_1 = -1,
    Coal = 0,
    Copper = 1,
    Iron = 2,
    Silver = 3,
    Lapis = 4,
    Gold = 5,
    Diamond = 6,
    Platinum = 7,
    Sapphire = 8,
    Emerland = 9,
    Topaz = 10,
    Amethyst = 11,
    Ruby = 12,
    Tungsten = 13,
    Mithrill = 14,
    Adamantite = 15,
    Mysterite = 16,
    Spectralite = 17,
  };

  // The item or structure in the cell; also the index into the item pictures.
  enum class CellSubTypes : std::int32_t {
    None = -1,
    TeleportStone = 0,
    TeleportStoneGold = 1,
    GoldChest = 2,
    SilverChest = 3,
    GoldKey = 4,
    SilverKey = 5,
    TubeLR = 6,
    TubeTB = 7,
    TubeTR = 8,
    TubeRB = 9,
    TubeBL = 10,
    TubeLT = 11,
    CoinBag = 12,
  };

  static constexpr int MineralCount = 18;  ///< minerals are the material values 0 .. MineralCount-1

  // A fresh record: no material, health 100 of 100, no item, not seen.
  explicit CellInfo(Parcel* parcelOwner = nullptr);

  CellTypes GetCellType() const { return cellType; }
  CellSubTypes GetCellSubType() const { return cellSubType; }
  float GetHealth() const { return fHealth; }
  float GetHealthMax() const { return fHealthMax; }
  bool IsRevealed() const { return bRevealed; }
  // The owning parcel, or nullptr when there is none or it no longer exists.
  Parcel* GetParcel() const;

  void SetCellType(CellTypes cellTypeNew, bool bSetFileDirty);
  void SetCellSubType(CellSubTypes cellSubTypeNew, bool bSetFileDirty);
  void SetHealth(float fHealthNew, bool bSetFileDirty);
  void SetHealthMax(float fHealthMaxNew, bool bSetFileDirty);
  // Marks only on a real change: revealing an already seen cell is free.
  void SetRevealed(bool bRevealedNew, bool bSetFileDirty);
  // Copies the cell's data, not its owner; marks nothing.
  void CopyCellInfo(const CellInfo& ci);
  void SetFileDirty();
  // The cell has just been dug out (by the drill or a bomb).
  void AfterDig();

  bool IsTube() const;
  bool IsMineral() const;
  bool IsStone() const;
  bool IsEmpty() const;       ///< dug and no tube; an item may lie in it
  bool CanStoneFall() const;  ///< dug, and no chest or tube to hold a stone up
  bool CanDig() const;        ///< not stone, not dug, no tube

  // Tube openings of a sub-type; false for everything that is not a tube.
  static bool IsLeftExists(CellSubTypes cst);
  static bool IsRightExists(CellSubTypes cst);
  static bool IsTopExists(CellSubTypes cst);
  static bool IsBottomExists(CellSubTypes cst);

  // Sale price of one unit in coins; 0 (and a log line) for a non-mineral.
  static int GetMineralPrice(CellTypes mineralType);
  // The parcel window's picture of a mineral; nullptr (and a log line) otherwise.
  static const engine::Sprite* GetMineralSprite(CellTypes mineralType);
  // The background picture: the unknown picture until the cell has been seen.
  const engine::Sprite* GetSprite() const;

  // A new cell at world cell (iX, iY), drawn from Services::Draws(). Depends on
  // the coordinates and the draws only, so a seeded source repeats a world.
  // Marks nothing; the caller stores the record.
  static CellInfo GetRandomCell(int iX, int iY, Parcel* parcelNew);

  // The enumeration's name of a value, or its decimal number when it has none.
  static std::string ToString(CellTypes cellTypeValue);
  static std::string ToString(CellSubTypes cellSubTypeValue);

 private:
  CellTypes cellType = CellTypes::None;
  float fHealth = 100.0f;
  float fHealthMax = 100.0f;
  CellSubTypes cellSubType = CellSubTypes::None;
  bool bRevealed = false;
  Parcel* parcel = nullptr;
  std::weak_ptr<const void> parcelLife_;  ///< expires with the parcel
};

}  // namespace underdig
