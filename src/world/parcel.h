#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/file_system.h"
#include "world/cell_info.h"

namespace underdig {

class Cell;
class CellLine;
class ParcelFile;
class SaveTransaction;

// One live block of W x H cells: the cell objects of the pooled template, the
// records behind them and the block's game and temporary files.
class Parcel : public engine::Component {
 public:
  Parcel();
  ~Parcel() override;
  Parcel(const Parcel&) = delete;
  Parcel& operator=(const Parcel&) = delete;

  static constexpr int kSize = 10;  ///< cells across and down of the game's parcels
  // Binding a block chooses each cell's look once, when all its cells are in
  // (a look depends on the neighbours); false chooses them as each cell comes
  // in, the same pictures at eight times the work. For tests.
  static bool bLooksOnce;

  int iWorldX = 0;                                  ///< anchor x (world cells), also the scene x
  int iWorldY = 0;                                  ///< anchor y (world cells), also the scene y
  std::vector<CellLine*> listCellLine;              ///< template rows, row 0 at the top
  std::unique_ptr<ParcelFile> parcelInfoGame;       ///< game file of the bound block
  std::unique_ptr<ParcelFile> parcelInfoTemp;       ///< temporary file of the bound block
  std::vector<std::vector<CellInfo>> listCellInfo;  ///< records, [column][row]
  bool bTempFileDirty = false;                      ///< a cell changed since binding

  // Bind to the block anchored at (x, y) and load it.
  void StartGame(int x, int y);
  Cell* GetCell(int iCellWorldX, int iCellWorldY) const;
  void SetTempFileDirty();
  // Cell records are shared with the cell objects and can outlive their
  // parcel; they keep this and stop marking the parcel once it has expired.
  std::weak_ptr<const void> LifeToken() const { return lifeToken_; }
  // Writes the block to the game file and drops the temporary file, directly.
  void SaveToGameFile();
  void SaveToTempFile();
  void UpdateCellSprites();

  // The all-or-nothing form of SaveToGameFile: stages the game file and the
  // removal of the temporary file; GameFileSaved finishes once it committed.
  // False, staging nothing, when the game file must not be written over.
  bool StageGameFile(SaveTransaction& tx);
  void GameFileSaved();

  std::string GetTempFileName() const;
  std::string GetGameFileName() const;
  // Changes whenever the parcel is rebound, so a stale reference to one of
  // its cells can be told from a live one.
  std::uint64_t BindSerial() const { return bindSerial_; }
  int Width() const { return iW_; }
  int Height() const { return iH_; }

  int GetWorldX(int i) const { return i + iWorldX - iW_ / 2; }
  int GetWorldY(int j) const { return iWorldY + iH_ - j - iH_ / 2; }
  int GetArrayX(int x) const { return x + iW_ / 2 - iWorldX; }
  int GetArrayY(int y) const { return iWorldY + iH_ - y - iH_ / 2; }

  static std::string GetCellLineKey(int i, int j);

 private:
  void LoadParcelInfo(ParcelFile& file, FileSystem::Durability durability);
  void LoadCellInfo(ParcelFile& file, int i, int j);
  void SaveParcelInfo(ParcelFile& file, FileSystem::Durability durability);
  void FillParcelInfo(ParcelFile& file);
  void SaveCellInfo(ParcelFile& file, const CellInfo& ci, int i, int j) const;
  Cell* CellAt(int i, int j) const;

  // The five value keys of one cell, "<i>_<j>_" + the value's name.
  struct CellKeys {
    std::string cellType, fHealthMax, fHealth, cellSubType, bRevealed;
  };
  const CellKeys& KeysOf(int i, int j) const { return cellKeys_[static_cast<size_t>(i * cellKeysH_ + j)]; }
  // Makes KeysOf cover at least w x h cells.
  void BuildCellKeys(int w, int h);

  std::shared_ptr<const void> lifeToken_ = std::make_shared<char>(0);
  int iW_ = kSize;
  int iH_ = kSize;
  std::uint64_t bindSerial_ = 0;
  // Formed once per size rather than for every cell of every load and save:
  // the key text cost more than the table lookups themselves.
  std::vector<CellKeys> cellKeys_;  ///< [i * cellKeysH_ + j]
  int cellKeysW_ = 0;
  int cellKeysH_ = 0;
};

}  // namespace underdig
