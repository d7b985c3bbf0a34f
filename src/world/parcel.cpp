#include "world/parcel.h"

#include <algorithm>

#include "platform/engine/scene_object.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "world/cell.h"
#include "world/cell_line.h"
#include "world/parcel_file.h"
#include "world/parcel_file_name.h"
#include "world/parcel_file_type_mismatch.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

namespace {

constexpr const char* kIsExists = "IsExists";

int CurrentGameId() { return US::ins ? US::ins->GetGameId() : 0; }

// A plain and an enciphered file may both exist under one name.
void DeleteBothForms(const std::string& name) {
  FileSystem& files = Services::Files();
  files.Delete(files.PathOf(ParcelFileName::Plain(name)));
  files.Delete(files.PathOf(ParcelFileName::Enciphered(name)));
}

}  // namespace

Parcel::Parcel() = default;
Parcel::~Parcel() = default;

void Parcel::SetTempFileDirty() { bTempFileDirty = true; }

std::string Parcel::GetTempFileName() const {
  return ParcelFileName::For(ParcelFileName::Kind::Temp, CurrentGameId(), iWorldX, iWorldY);
}
std::string Parcel::GetGameFileName() const {
  return ParcelFileName::For(ParcelFileName::Kind::Game, CurrentGameId(), iWorldX, iWorldY);
}

std::string Parcel::GetCellLineKey(int i, int j) { return std::to_string(i) + "_" + std::to_string(j) + "_"; }

Cell* Parcel::CellAt(int i, int j) const {
  if (j < 0 || j >= static_cast<int>(listCellLine.size())) return nullptr;
  const auto& row = listCellLine[static_cast<size_t>(j)]->listCell;
  if (i < 0 || i >= static_cast<int>(row.size())) return nullptr;
  return row[static_cast<size_t>(i)];
}

void Parcel::StartGame(int x, int y) {
  bTempFileDirty = false;
  ++bindSerial_;
  iWorldX = x;
  iWorldY = y;
  if (ParcelMngr::ins) {
    iW_ = static_cast<int>(ParcelMngr::ins->fParcelWidth);
    iH_ = static_cast<int>(ParcelMngr::ins->fParcelHeight);
  }
  // A template smaller than the parcel size would leave cells without objects.
  const int rows = static_cast<int>(listCellLine.size());
  const int cols = rows > 0 ? static_cast<int>(listCellLine[0]->listCell.size()) : 0;
  if (iW_ > cols || iH_ > rows) {
    Log::Error("Parcel:StartGame -> template of " + std::to_string(cols) + "x" + std::to_string(rows) +
               " cells is smaller than the parcel size");
    iW_ = std::min(iW_, cols);
    iH_ = std::min(iH_, rows);
  }
  engine::Vec3 pos = gameObject->WorldPosition();
  pos.x = static_cast<float>(x);
  pos.y = static_cast<float>(y);
  gameObject->SetWorldPosition(pos);

  parcelInfoTemp = std::make_unique<ParcelFile>(GetTempFileName());
  bool useTemp = false;
  // A temporary file that a start could not remove holds play that was never saved.
  const bool stale =
      ParcelMngr::ins && (ParcelMngr::ins->IsStaleTemp(ParcelFileName::Plain(GetTempFileName())) ||
                          ParcelMngr::ins->IsStaleTemp(ParcelFileName::Enciphered(GetTempFileName())));
  try {
    useTemp = !stale && parcelInfoTemp->GetBool(kIsExists, false);
  } catch (const ParcelFileTypeMismatch& e) {
    // Not a block this game wrote: the game file stands, as without the flag.
    Log::Error("Parcel:StartGame -> " + parcelInfoTemp->FileName() + " : " + e.what());
  }
  parcelInfoGame = std::make_unique<ParcelFile>(GetGameFileName());
  // Temporary files are thrown away at the next start, and a game file that
  // held nothing is only generated terrain: neither is worth a flush to disk
  // in the middle of a frame. A save adopts them with a flush of its own.
  const bool holdsSaved = !useTemp && parcelInfoGame->Count() > 0;
  LoadParcelInfo(useTemp ? *parcelInfoTemp : *parcelInfoGame,
                 holdsSaved ? FileSystem::Durability::kOnDisk : FileSystem::Durability::kCached);
}

bool Parcel::bLooksOnce = true;

namespace {
// Cells bound while it lives leave their looks to the parcel.
struct LooksDeferred {
  explicit LooksDeferred(bool on) { Cell::bLooksDeferred = on; }
  ~LooksDeferred() { Cell::bLooksDeferred = false; }
  LooksDeferred(const LooksDeferred&) = delete;
  LooksDeferred& operator=(const LooksDeferred&) = delete;
};
}  // namespace

void Parcel::LoadParcelInfo(ParcelFile& file, FileSystem::Durability durability) {
  BuildCellKeys(iW_, iH_);
  // The records go now: no cell object may point into them while the new
  // ones come in (a cell being bound looks at its neighbours).
  for (CellLine* line : listCellLine)
    for (Cell* cell : line->listCell)
      if (cell) cell->cellInfo = nullptr;
  listCellInfo.clear();
  listCellInfo.resize(static_cast<size_t>(iW_));
  {
    const LooksDeferred deferred(bLooksOnce);
    for (int i = 0; i < iW_; ++i) {
      // Reserved up front: the cell objects keep pointers into the column.
      listCellInfo[static_cast<size_t>(i)].reserve(static_cast<size_t>(iH_));
      for (int j = 0; j < iH_; ++j) LoadCellInfo(file, i, j);
    }
  }
  if (bLooksOnce) {
    // Every cell of the block is in: each look once, and the cells around
    // the block see its edge cells.
    for (int j = 0; j < iH_; ++j)
      for (int i = 0; i < iW_; ++i)
        if (Cell* c = CellAt(i, j); c && c->cellInfo)
          c->ChooseLooks(i == 0 || j == 0 || i == iW_ - 1 || j == iH_ - 1);
  }
  // The top row's open cells look up as well: a stone just above this block
  // found nothing below it when its own block came in first.
  for (int i = 0; i < iW_; ++i) {
    for (int j = 0; j < iH_; ++j) {
      const CellInfo& ci = listCellInfo[static_cast<size_t>(i)][static_cast<size_t>(j)];
      if ((ci.IsStone() || (j == 0 && ci.CanStoneFall())) && ParcelMngr::ins) {
        ParcelMngr::ins->CheckCellForFalling(CellAt(i, j), false);
      }
    }
  }
  file.Flush(durability);
}

void Parcel::BuildCellKeys(int w, int h) {
  if (w <= cellKeysW_ && h <= cellKeysH_) return;  // a smaller block uses part of the table
  cellKeys_.clear();
  cellKeys_.reserve(static_cast<size_t>(w * h));
  for (int i = 0; i < w; ++i) {
    for (int j = 0; j < h; ++j) {
      const std::string prefix = GetCellLineKey(i, j);
      cellKeys_.push_back({prefix + "cellType", prefix + "fHealthMax", prefix + "fHealth",
                           prefix + "cellSubType", prefix + "bRevealed"});
    }
  }
  cellKeysW_ = w;
  cellKeysH_ = h;
}

void Parcel::LoadCellInfo(ParcelFile& file, int i, int j) {
  const CellKeys& keys = KeysOf(i, j);
  auto& column = listCellInfo[static_cast<size_t>(i)];
  CellInfo& ci = column.emplace_back(this);
  bool generate = false;
  try {
    const int type = file.GetInt(keys.cellType, static_cast<int>(CellInfo::CellTypes::None));
    ci.SetCellType(static_cast<CellInfo::CellTypes>(type), false);
    generate = ci.GetCellType() == CellInfo::CellTypes::None;
    if (!generate) {
      ci.SetHealthMax(file.GetFloat(keys.fHealthMax), false);
      ci.SetHealth(file.GetFloat(keys.fHealth), false);
      ci.SetCellSubType(static_cast<CellInfo::CellSubTypes>(file.GetInt(keys.cellSubType)), false);
      ci.SetRevealed(file.GetBool(keys.bRevealed, false), false);
    }
  } catch (const std::exception& e) {
    // A value of the wrong type would otherwise end the game in the middle of
    // a frame; the cell is made anew instead.
    Log::Error("Parcel:LoadCellInfo -> " + GetCellLineKey(i, j) + " in " + file.FileName() + " : " +
               e.what());
    generate = true;
  }
  if (generate) {
    ci = CellInfo::GetRandomCell(GetWorldX(i), GetWorldY(j), this);
    SaveCellInfo(file, ci, i, j);
  }
  if (Cell* cell = CellAt(i, j)) cell->SetCellInfo(&ci, GetWorldX(i), GetWorldY(j));
}

void Parcel::SaveCellInfo(ParcelFile& file, const CellInfo& ci, int i, int j) const {
  const CellKeys& keys = KeysOf(i, j);
  file.SetInt(keys.cellType, static_cast<int>(ci.GetCellType()));
  file.SetFloat(keys.fHealthMax, ci.GetHealthMax());
  file.SetFloat(keys.fHealth, ci.GetHealth());
  file.SetInt(keys.cellSubType, static_cast<int>(ci.GetCellSubType()));
  file.SetBool(keys.bRevealed, ci.IsRevealed());
}

void Parcel::FillParcelInfo(ParcelFile& file) {
  file.SetBool(kIsExists, true);
  size_t rows = 0;
  for (const auto& column : listCellInfo) rows = std::max(rows, column.size());
  BuildCellKeys(static_cast<int>(listCellInfo.size()), static_cast<int>(rows));
  for (int i = 0; i < static_cast<int>(listCellInfo.size()); ++i) {
    const auto& column = listCellInfo[static_cast<size_t>(i)];
    for (int j = 0; j < static_cast<int>(column.size()); ++j)
      SaveCellInfo(file, column[static_cast<size_t>(j)], i, j);
  }
}

void Parcel::SaveParcelInfo(ParcelFile& file, FileSystem::Durability durability) {
  FillParcelInfo(file);
  file.Flush(durability);
}

void Parcel::SaveToGameFile() {
  if (!parcelInfoGame) return;
  SaveParcelInfo(*parcelInfoGame, FileSystem::Durability::kOnDisk);
  const std::string tempName = GetTempFileName();
  parcelInfoTemp.reset();
  DeleteBothForms(tempName);
  parcelInfoTemp = std::make_unique<ParcelFile>(tempName);
}

bool Parcel::StageGameFile(SaveTransaction& tx) {
  if (!parcelInfoGame) return true;
  if (parcelInfoGame->IsWriteBlocked()) {
    Log::Error("Parcel:StageGameFile -> " + GetGameFileName() + " is broken and could not be kept aside");
    return false;
  }
  FillParcelInfo(*parcelInfoGame);
  FileSystem& files = Services::Files();
  const std::string gameName = GetGameFileName();
  tx.Stage(ParcelFileName::Plain(gameName), parcelInfoGame->Serialize());
  // An enciphered game file would be read in preference to the new plain one.
  const std::string secureGame = ParcelFileName::Enciphered(gameName);
  if (files.Exists(files.PathOf(secureGame))) tx.StageDelete(secureGame);
  const std::string tempName = GetTempFileName();
  // A temporary file that stays is overwritten when the parcel leaves, or removed at the next start.
  for (const std::string& name : {ParcelFileName::Plain(tempName), ParcelFileName::Enciphered(tempName)}) {
    if (files.Exists(files.PathOf(name))) tx.StageDiscard(name);
  }
  return true;
}

void Parcel::GameFileSaved() { parcelInfoTemp = std::make_unique<ParcelFile>(GetTempFileName()); }

void Parcel::SaveToTempFile() {
  if (!bTempFileDirty || !parcelInfoTemp) return;
  FillParcelInfo(*parcelInfoTemp);
  // Written over a file left from before this start: it is this run's now.
  if (!parcelInfoTemp->Flush(FileSystem::Durability::kCached) || !ParcelMngr::ins) return;
  // Parcels write the plain form; an enciphered one that stayed would still be read first.
  const std::string tempName = GetTempFileName();
  ParcelMngr::ins->TempRewritten(ParcelFileName::Plain(tempName));
  FileSystem& files = Services::Files();
  if (!files.Exists(files.PathOf(ParcelFileName::Enciphered(tempName))))
    ParcelMngr::ins->TempRewritten(ParcelFileName::Enciphered(tempName));
}

Cell* Parcel::GetCell(int iCellWorldX, int iCellWorldY) const {
  const int i = GetArrayX(iCellWorldX);
  if (i < 0 || i >= iW_) return nullptr;
  const int j = GetArrayY(iCellWorldY);
  if (j < 0 || j >= iH_) return nullptr;
  return CellAt(i, j);
}

void Parcel::UpdateCellSprites() {
  for (int j = 0; j < iH_; ++j) {
    for (int i = 0; i < iW_; ++i) CellAt(i, j)->UpdateCellSprites();
  }
}

}  // namespace underdig
