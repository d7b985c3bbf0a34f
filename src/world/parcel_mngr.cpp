#include "world/parcel_mngr.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/camera.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/save_status.h"
#include "platform/save_transaction.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/cargo.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/message_link.h"
#include "world/parcel.h"
#include "world/parcel_file_name.h"
#include "world/pause_link.h"
#include "world/pooler.h"
#include "world/robot_link.h"
#include "world/us.h"

namespace underdig {

ParcelMngr* ParcelMngr::ins = nullptr;

// The nine places of the window: column and row from the centre (row 1 is
// the top), in the order cells are looked up and parcels saved.
const ParcelMngr::WindowSlot ParcelMngr::kWindowSlots[] = {
    {&ParcelMngr::parcelC, 0, 0, "Parcel_C"},     {&ParcelMngr::parcelB, 0, -1, "Parcel_B"},
    {&ParcelMngr::parcelR, 1, 0, "Parcel_R"},     {&ParcelMngr::parcelL, -1, 0, "Parcel_L"},
    {&ParcelMngr::parcelT, 0, 1, "Parcel_T"},     {&ParcelMngr::parcelBR, 1, -1, "Parcel_BR"},
    {&ParcelMngr::parcelBL, -1, -1, "Parcel_BL"}, {&ParcelMngr::parcelTL, -1, 1, "Parcel_TL"},
    {&ParcelMngr::parcelTR, 1, 1, "Parcel_TR"}};

ParcelMngr::ParcelMngr() {
  assert(!ins);
  ins = this;
}

ParcelMngr::~ParcelMngr() {
  // Leaving the game: a save in flight lands (and is told) first; the
  // parcels may be gone already.
  if (saving_) {
    saving_->WaitLanded();
    savingLive_.clear();
    SaveOutcome();
  }
  if (ins == this) ins = nullptr;
}

std::vector<Parcel*> ParcelMngr::LiveParcels() const {
  std::vector<Parcel*> live;
  for (const WindowSlot& s : kWindowSlots) live.push_back(this->*s.member);
  return live;
}

Parcel*& ParcelMngr::SlotAt(int col, int row) {
  for (const WindowSlot& s : kWindowSlots) {
    if (s.col == col && s.row == row) return this->*s.member;
  }
  assert(false && "the window has three columns and three rows");
  return parcelC;
}

// ---------------------------------------------------------------- window

void ParcelMngr::Update() {
  // A save that landed on the writer thread is told (SaveStatus) at once,
  // whoever began it.
  if (saving_) SaveOutcome();
  CheckStoneFalling();
  if (!parcelC) return;
  // The robot, or the camera while the map view is open (and when there is no robot).
  const engine::SceneObject* follow = RobotLink::ins ? RobotLink::ins->Body() : nullptr;
  if (!follow || RobotLink::ins->InMap()) {
    const engine::Camera* cam = engine::Camera::main;
    follow = cam ? cam->gameObject : nullptr;
  }
  if (!follow) return;
  const engine::Vec3 target = follow->WorldPosition();
  const float tx = target.x;
  const float ty = target.y;

  const float dx = tx - static_cast<float>(parcelC->iWorldX);
  const float dy = ty - static_cast<float>(parcelC->iWorldY);
  if (std::sqrt(dx * dx + dy * dy) > 3.0f * fParcelWidth) {
    MoveTo(tx, ty);
    return;
  }
  // 0.65 rather than 0.5: after a shift the target sits 0.35 of a parcel past
  // the new centre, so the window does not flip back and forth on a border.
  if (static_cast<float>(parcelC->iWorldX) + 0.65f * fParcelWidth < tx) MoveRight();
  if (static_cast<float>(parcelC->iWorldX) - 0.65f * fParcelWidth > tx) MoveLeft();
  if (static_cast<float>(parcelC->iWorldY) - 0.65f * fParcelHeight > ty) MoveDown();
  // Only while a parcel row exists above the centre's upper neighbour: the
  // window's top row never rises above the surface parcels.
  const float cy = static_cast<float>(parcelC->iWorldY);
  if (cy + 0.65f * fParcelHeight < ty && cy + 2.0f * fParcelHeight < 0.0f) MoveUp();
  NameParcels();
}

void ParcelMngr::NameParcels() {
  for (const WindowSlot& s : kWindowSlots) {
    if (Parcel* p = this->*s.member) p->gameObject->name = s.name;
  }
}

void ParcelMngr::DisableParcel(Parcel*& p) {
  if (!p) return;
  p->SaveToTempFile();
  p->gameObject->SetActive(false);
  // A free member keeps no place name, so looking a place up by name finds the live one.
  p->gameObject->name = "Parcel";
  p = nullptr;
}

void ParcelMngr::Bind(Parcel*& slot, int x, int y) {
  engine::SceneObject* go = poolerParcel->GetGo();
  go->SetActive(true);
  // Stored before loading: the stone checks of the load look through the window.
  slot = go->GetComponent<Parcel>();
  slot->StartGame(x, y);
}

bool ParcelMngr::RoomAbove(int iRowY) const {
  // Never above the surface parcels, whoever asks.
  return static_cast<float>(iRowY + H()) - 0.001f < fParcelStartY;
}

void ParcelMngr::MoveTo(float fTx, float fTy) {
  for (const WindowSlot& s : kWindowSlots) DisableParcel(this->*s.member);
  const int w = W();
  const int h = H();
  const float x = fParcelStartX + std::trunc(fTx / fParcelWidth) * static_cast<float>(w);
  const float y =
      std::min(fParcelStartY + std::trunc(fTy / fParcelHeight) * static_cast<float>(h), fParcelStartY);
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  // The middle row first, then the row below, then the one above; each from
  // the centre out, so the stone checks of a load see their neighbours.
  for (int row : {0, -1, 1}) {
    if (row == 1 && !RoomAbove(iy)) break;
    for (int col : {0, -1, 1}) Bind(SlotAt(col, row), ix + col * w, iy + row * h);
  }
  NameParcels();
}

void ParcelMngr::Shift(int dx, int dy) {
  // The places of the edge on side (-1 behind, +1 ahead), k = -1..1 running
  // bottom to top or left to right.
  auto edge = [&](int side, int k) { return dx != 0 ? std::pair{side * dx, k} : std::pair{k, side * dy}; };
  for (int k = -1; k <= 1; ++k) {
    const auto [col, row] = edge(-1, k);
    DisableParcel(SlotAt(col, row));
  }
  // Every place takes the parcel that stood one place ahead of it.
  Parcel* before[std::size(kWindowSlots)];
  for (size_t i = 0; i < std::size(kWindowSlots); ++i) before[i] = this->*kWindowSlots[i].member;
  for (const WindowSlot& s : kWindowSlots) {
    Parcel* moved = nullptr;
    for (size_t i = 0; i < std::size(kWindowSlots); ++i) {
      if (kWindowSlots[i].col == s.col + dx && kWindowSlots[i].row == s.row + dy) moved = before[i];
    }
    this->*s.member = moved;
  }
  // The edge ahead comes in next to its neighbours.
  for (int k = -1; k <= 1; ++k) {
    const auto [col, row] = edge(1, k);
    const Parcel* from = SlotAt(col - dx, row - dy);
    if (!from || (dy > 0 && !RoomAbove(from->iWorldY))) continue;
    Bind(SlotAt(col, row), from->iWorldX + dx * W(), from->iWorldY + dy * H());
  }
}

void ParcelMngr::MoveRight() { Shift(1, 0); }
void ParcelMngr::MoveLeft() { Shift(-1, 0); }
void ParcelMngr::MoveDown() { Shift(0, -1); }
void ParcelMngr::MoveUp() { Shift(0, 1); }

void ParcelMngr::StartGame(bool bRemoveTempFiles) {
  BeginStartGame(bRemoveTempFiles);
  while (!StepStartGame()) {
  }
}

void ParcelMngr::BeginStartGame(bool bRemoveTempFiles) {
  if (bRemoveTempFiles) RemoveTempFiles();
  bStoneFalling = false;
  listCellFalling.clear();
  listFallingBinding_.clear();
  fParcelStartX = 0.0f;
  fParcelStartY = -0.5f * fParcelHeight;
  if (poolerParcel) poolerParcel->Fill();
  listPrepare_.clear();
  if (US::ins && !US::ins->bWorldBuffered) {
    for (int i = 1; i <= 2; ++i) {
      for (int j = 1; j <= 2; ++j) {
        const float y = fParcelStartY - 3.0f * fParcelHeight * static_cast<float>(j);
        listPrepare_.push_back({fParcelStartX + 3.0f * fParcelWidth * static_cast<float>(i), y});
        listPrepare_.push_back({fParcelStartX - 3.0f * fParcelWidth * static_cast<float>(i), y});
      }
    }
  }
  iPrepareNext_ = 0;
  bStartWindowOpen_ = false;
  bStarting_ = true;
}

bool ParcelMngr::StepStartGame() {
  if (!bStarting_) return true;
  if (iPrepareNext_ < listPrepare_.size()) {
    const auto [x, y] = listPrepare_[iPrepareNext_++];
    MoveTo(x, y);
    return false;
  }
  const bool prepared = !listPrepare_.empty();
  if (!bStartWindowOpen_) {
    MoveTo(fParcelStartX, fParcelStartY);
    bStartWindowOpen_ = true;
    // A new game's profile is saved in a step of its own: the start's last.
    if (prepared) return false;
  }
  if (prepared) {
    // Told only once every prepared parcel is in its game file.
    listPrepare_.clear();
    if (US::ins) {
      US::ins->bWorldBuffered = true;
      US::ins->SaveGame();
    }
  }
  bStarting_ = false;
  return true;
}

Cell* ParcelMngr::GetCell(int iCellWorldX, int iCellWorldY) const {
  if (iCellWorldY > 0) return nullptr;
  for (const WindowSlot& s : kWindowSlots) {
    Parcel* p = this->*s.member;
    if (!p) continue;
    if (Cell* c = p->GetCell(iCellWorldX, iCellWorldY)) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- saving

void ParcelMngr::RemoveTempFiles() {
  FileSystem& files = Services::Files();
  staleTemp_.clear();
  // Matched on the file name only: a data directory whose path happens to
  // hold the tag must not make every file in it a temporary parcel file.
  for (const std::string& name : files.ListFileNames("", "")) {
    if (!ParcelFileName::IsTemp(name)) continue;
    const bool current = name.ends_with(ParcelFileName::kFileSuffix);
    // Set aside by an earlier start that could not delete them.
    const bool setAside =
        name.find(std::string(ParcelFileName::kFileSuffix) + std::string(kStaleTag)) != std::string::npos;
    if (!current && !setAside) continue;
    if (files.Delete(files.PathOf(name)) || !current) continue;
    // Play that was never saved must not come back: a file that stays is
    // moved under a name no parcel reads, or failing that ignored this run.
    bool moved = false;
    for (int n = 1; n <= 1000 && !moved; ++n) {
      const std::string aside = name + std::string(kStaleTag) + std::to_string(n);
      if (files.IsTaken(files.PathOf(aside))) continue;
      moved = files.Move(files.PathOf(name), files.PathOf(aside));
      if (!moved) break;
    }
    if (moved) {
      Log::Warning("ParcelMngr:RemoveTempFiles -> cannot delete " + name + "; moved it aside");
    } else {
      Log::Error("ParcelMngr:RemoveTempFiles -> cannot delete " + name + "; it is ignored");
      staleTemp_.insert(name);
    }
  }
}

bool ParcelMngr::IsStaleTemp(const std::string& fileName) const { return staleTemp_.contains(fileName); }

void ParcelMngr::TempRewritten(const std::string& fileName) { staleTemp_.erase(fileName); }

SaveResult ParcelMngr::SaveGame() {
  BeginSave();
  WaitForSave();
  return saveOutcome_.value_or(SaveResult::Failure(SaveProblem::kFailed, "no outcome"));
}

void ParcelMngr::BeginSave() {
  WaitForSave();  // two saves never overlap
  saveOutcome_.reset();
  FileSystem& files = Services::Files();
  SettingsStore& settings = Services::Settings();
  auto failed = [this](SaveResult why) {
    Log::Error("ParcelMngr:SaveGame -> the save failed (" + why.detail + "); the last save stands");
    SaveStatus::SetLast(why);
    saveOutcome_ = std::move(why);
    saving_.reset();
  };
  // Temporary files still on their way to the disk are moved or copied
  // below: they must be there first. A commit on the writer thread comes
  // after them by itself, and fails when one of them could not be written.
  if (!files.SchedulesLater() && !files.Drain()) {
    const int error = files.LastError();
    return failed(SaveResult::Failure(error ? ProblemOfErrno(error) : SaveProblem::kDamaged,
                                      "a temporary file could not be written"));
  }
  // An unfinished save is finished first (or replaced, when this run did not
  // start from it), so a retry in the same run is not refused.
  if (SaveResult ready = SaveTransaction::PrepareSave(files, settings); !ready) return failed(ready);
  saving_ = std::make_unique<SaveTransaction>(files, settings);
  SaveTransaction& tx = *saving_;
  // A refused key fails the commit below.
  if (Cargo* hold = RobotLink::ins ? RobotLink::ins->Hold() : nullptr) hold->SaveCargo(tx);
  const std::vector<Parcel*> live = LiveParcels();
  std::vector<std::string> liveTemp;
  for (Parcel* p : live) {
    if (!p) continue;
    // The transaction drops what it staged when it goes.
    if (!p->StageGameFile(tx)) {
      return failed(tx.Result().Ok() ? SaveResult::Failure(SaveProblem::kDamaged, "a game file is broken")
                                     : tx.Result());
    }
    liveTemp.push_back(ParcelFileName::Plain(p->GetTempFileName()));
    liveTemp.push_back(ParcelFileName::Enciphered(p->GetTempFileName()));
  }
  const int gameId = US::ins ? US::ins->GetGameId() : 0;
  const std::vector<std::string> names = files.ListFileNames("", ParcelFileName::kFileSuffix);
  auto listed = [&](const std::string& n) { return std::binary_search(names.begin(), names.end(), n); };
  for (const std::string& name : names) {
    if (!ParcelFileName::IsTempOfGame(name, gameId)) continue;
    if (std::find(liveTemp.begin(), liveTemp.end(), name) != liveTemp.end()) continue;
    // Left from a run before this start: not this run's play.
    if (IsStaleTemp(name)) continue;
    const std::string dest = ParcelFileName::GameFileOf(name);
    tx.StageMove(name, dest);
    // An enciphered game file is read in preference to the plain one and
    // would hide what was promoted, unless it is promoted itself.
    if (ParcelFileName::IsEnciphered(name)) continue;
    const std::string secure = ParcelFileName::EncipheredTwin(dest);
    if (!listed(ParcelFileName::EncipheredTwin(name)) && files.Exists(files.PathOf(secure)))
      tx.StageDelete(secure);
  }
  if (US::ins) US::ins->SaveGame(tx);
  savingLive_.clear();
  for (Parcel* p : live) {
    if (p) savingLive_.emplace_back(p, p->BindSerial());
  }
  tx.CommitLater();
  SaveOutcome();  // landed already where there is no writer thread
}

std::optional<SaveResult> ParcelMngr::SaveOutcome() {
  if (!saving_ || !saving_->Landed()) return saveOutcome_;
  if (saving_->Failed()) {
    Log::Error("ParcelMngr:SaveGame -> the save failed (" + saving_->Result().detail +
               "); the last save stands");
    saveOutcome_ = saving_->Result();
  } else {
    // A parcel bound anew meanwhile holds other cells than the ones saved.
    for (const auto& [p, serial] : savingLive_) {
      if (p->BindSerial() == serial) p->GameFileSaved();
    }
    saveOutcome_ = SaveResult::Success();
  }
  saving_.reset();
  savingLive_.clear();
  return saveOutcome_;
}

void ParcelMngr::WaitForSave() {
  if (!saving_) return;
  saving_->WaitLanded();
  SaveOutcome();
}

void ParcelMngr::CreateSampleTube() {
  if (!US::ins || US::ins->bTubeSampleCreated) return;
  for (int y = 0; y >= -6; --y) {
    Cell* c = GetCell(2, y);
    if (!c || !c->cellInfo) {
      Log::Warning("ParcelMngr:CreateSampleTube -> no live cell at 2, " + std::to_string(y));
      continue;
    }
    c->SetCellEmptyForTeleport(true);
    c->cellInfo->SetRevealed(true, true);
    if (y != -6) c->cellInfo->SetCellSubType(CellInfo::CellSubTypes::TubeTB, true);
    c->SetCellInfo(c->cellInfo, c->iCellX, c->iCellY);
  }
  US::ins->bTubeSampleCreated = true;
  // The first start's last step: its disk work lands behind the first frames.
  BeginSave();
}

// ---------------------------------------------------------------- falling stones

bool ParcelMngr::IsLive(const Cell* c) const {
  return c && c->gameObject && c->gameObject->ActiveInHierarchy() && c->cellInfo;
}

void ParcelMngr::AddFalling(Cell* c) {
  const auto at = std::find(listCellFalling.begin(), listCellFalling.end(), c);
  if (at != listCellFalling.end()) {
    const auto k = at - listCellFalling.begin();
    if (IsStillListedLive(static_cast<size_t>(k))) return;
    // Left over from an earlier binding of the same object: it no longer
    // counts, and keeping it would hold this stone off the list for good.
    listCellFalling.erase(at);
    listFallingBinding_.erase(listFallingBinding_.begin() + k);
  }
  Parcel* p = c->cellInfo ? c->cellInfo->GetParcel() : nullptr;
  listCellFalling.push_back(c);
  listFallingBinding_.push_back({p, p ? p->BindSerial() : 0});
}

bool ParcelMngr::IsStillListedLive(size_t index) const {
  const Cell* c = listCellFalling[index];
  if (!IsLive(c)) return false;
  // The same object may have been rebound to another block meanwhile.
  const Listed& at = listFallingBinding_[index];
  return at.parcel && c->cellInfo->GetParcel() == at.parcel && at.parcel->BindSerial() == at.serial &&
         at.parcel->gameObject->ActiveInHierarchy();
}

void ParcelMngr::ShowShortInformation(const std::string& text, float seconds) {
  if (MessageLink::ins)
    MessageLink::ins->ShowShortInformation(text, seconds);
  else
    Log::Info("ParcelMngr:ShortInformation : " + text);
}

void ParcelMngr::CheckCellForFalling(Cell* cell, bool bShowWarning) {
  if (!IsLive(cell)) return;
  bool loose = false;
  if (cell->cellInfo->CanStoneFall()) {
    Cell* up = GetCell(cell->iCellX, cell->iCellY + 1);
    if (!IsLive(up)) return;
    if (up->cellInfo->IsStone()) {
      AddFalling(up);
      loose = true;
    }
  }
  if (cell->cellInfo->IsStone()) {
    Cell* down = GetCell(cell->iCellX, cell->iCellY - 1);
    if (!IsLive(down)) return;
    if (down->cellInfo->CanStoneFall()) {
      AddFalling(cell);
      loose = true;
    }
  }
  if (loose && bShowWarning) ShowShortInformation(kFallingRocksWarning, 2.0f);
}

void ParcelMngr::RemoveCellFromFalling(Cell* c) {
  for (size_t k = 0; k < listCellFalling.size(); ++k) {
    if (listCellFalling[k] == c) {
      listCellFalling.erase(listCellFalling.begin() + static_cast<std::ptrdiff_t>(k));
      listFallingBinding_.erase(listFallingBinding_.begin() + static_cast<std::ptrdiff_t>(k));
      break;
    }
  }
  if (listCellFalling.empty()) bStoneFalling = false;
}

void ParcelMngr::CheckStoneFalling() {
  if (PauseLink::Paused()) return;
  bStoneFalling = false;
  if (listCellFalling.empty()) return;
  bStoneFalling = true;
  std::vector<bool> remove(listCellFalling.size(), false);
  std::vector<Cell*> drop;
  for (size_t k = 0; k < listCellFalling.size(); ++k) {
    Cell* c = listCellFalling[k];
    if (!IsStillListedLive(k)) {
      remove[k] = true;
      continue;
    }
    if (!c->bStoneFalling) {
      c->bStoneFalling = true;
      c->fStoneFallingRemTime = fStoneFallingTimeTotal;
    }
    c->fStoneFallingRemTime -= engine::Time::deltaTime;
    if (c->fStoneFallingRemTime <= 0.0f) {
      remove[k] = true;
      drop.push_back(c);
    }
  }
  size_t keep = 0;
  for (size_t k = 0; k < listCellFalling.size(); ++k) {
    if (remove[k]) continue;
    listCellFalling[keep] = listCellFalling[k];
    listFallingBinding_[keep] = listFallingBinding_[k];
    ++keep;
  }
  listCellFalling.resize(keep);
  listFallingBinding_.resize(keep);
  for (Cell* c : drop) FallStone(c);
}

bool ParcelMngr::IsInCell(int dx, int dy, float rx, float ry) {
  const float x = static_cast<float>(dx);
  const float y = static_cast<float>(dy);
  return x - 0.5f <= rx && rx <= x + 0.5f && y - 0.5f <= ry && ry <= y + 0.5f;
}

void ParcelMngr::FallStone(Cell* s) {
  if (!IsLive(s)) return;
  s->fStoneFallingRemTime = 0.0f;
  s->bStoneFalling = false;
  Cell* d = GetCell(s->iCellX, s->iCellY - 1);
  if (!IsLive(d) || d->cellInfo->IsTube()) return;
  d->cellInfo->CopyCellInfo(*s->cellInfo);
  // The copy marks nothing; without this a stone landing in a parcel that had
  // no other change would vanish when that parcel leaves the window.
  d->cellInfo->SetFileDirty();
  d->SetCellInfo(d->cellInfo, d->iCellX, d->iCellY);
  s->cellInfo->SetCellType(s->iCellY == 0 ? CellInfo::CellTypes::GrassBg : CellInfo::CellTypes::Dirt_Bg,
                           true);
  s->cellInfo->SetHealth(0.0f, true);
  s->SetCellInfo(s->cellInfo, s->iCellX, s->iCellY);
  CheckCellForFalling(s, false);
  CheckCellForFalling(d, false);
  if (RobotLink::ins) RobotLink::ins->StoneLanded(*d);
}

void ParcelMngr::CheckCellAfterReveal(Cell* cell) {
  if (!cell || !cell->cellInfo) return;
  for (int x = cell->iCellX - 4; x <= cell->iCellX + 4; ++x) {
    for (int y = cell->iCellY - 4; y <= cell->iCellY + 4; ++y) {
      if (x == cell->iCellX && y == cell->iCellY) continue;
      Cell* c = GetCell(x, y);
      if (!c || !c->cellInfo) continue;
      c->cellInfo->SetRevealed(true, true);
      c->UpdateCellSprites();
    }
  }
}

}  // namespace underdig
