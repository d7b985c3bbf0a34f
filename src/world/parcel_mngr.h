#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/save_status.h"

#include "platform/engine/behaviour.h"
#include "world/parcel.h"

namespace underdig {

namespace engine {
struct Sprite;
}

class Cell;
class SaveTransaction;
class Pooler;

// The 3 x 3 window of live parcels around the target point (robot, or camera
// in the map view), every cell lookup of the game, saving the world and the
// falling stones.
class ParcelMngr : public engine::Behaviour {
 public:
  static ParcelMngr* ins;

  ParcelMngr();
  ~ParcelMngr() override;

  // Pictures, set by the scene.
  const engine::Sprite* spriteGrass = nullptr;
  const engine::Sprite* spriteGrassBg = nullptr;
  const engine::Sprite* spriteDirt_0 = nullptr;
  const engine::Sprite* spriteDirt_1 = nullptr;
  const engine::Sprite* spriteDirt_2 = nullptr;
  const engine::Sprite* spriteDirt_3 = nullptr;
  const engine::Sprite* spriteDirt_Bg = nullptr;
  const engine::Sprite* spriteStone_0 = nullptr;
  const engine::Sprite* spriteStone_1 = nullptr;
  const engine::Sprite* spriteCoal = nullptr;
  const engine::Sprite* spriteCopper = nullptr;
  const engine::Sprite* spriteIron = nullptr;
  const engine::Sprite* spriteSilver = nullptr;
  const engine::Sprite* spriteLapis = nullptr;
  const engine::Sprite* spriteGold = nullptr;
  const engine::Sprite* spriteDiamond = nullptr;
  const engine::Sprite* spritePlatinum = nullptr;
  const engine::Sprite* spriteSapphire = nullptr;
  const engine::Sprite* spriteEmerland = nullptr;
  const engine::Sprite* spriteTopaz = nullptr;
  const engine::Sprite* spriteAmethyst = nullptr;
  const engine::Sprite* spriteRuby = nullptr;
  const engine::Sprite* spriteTungsten = nullptr;
  const engine::Sprite* spriteMithrill = nullptr;
  const engine::Sprite* spriteAdamantite = nullptr;
  const engine::Sprite* spriteMysterite = nullptr;
  const engine::Sprite* spriteSpectralite = nullptr;
  const engine::Sprite* spriteUnknown = nullptr;
  std::vector<const engine::Sprite*> listSpriteCrack;     ///< 4 crack stages, lightest first
  std::vector<const engine::Sprite*> listSpriteSubItems;  ///< 13 pictures, by CellSubTypes value

  Pooler* poolerParcel = nullptr;       ///< pool of parcel objects
  float fParcelWidth = Parcel::kSize;   ///< cells per parcel, across
  float fParcelHeight = Parcel::kSize;  ///< cells per parcel, down
  float fParcelStartX = 0.0f;           ///< anchor x of the top-centre parcel
  float fParcelStartY = -5.0f;          ///< anchor y of the top parcel row

  Parcel* parcelC = nullptr;
  Parcel* parcelR = nullptr;
  Parcel* parcelL = nullptr;
  Parcel* parcelTL = nullptr;
  Parcel* parcelT = nullptr;
  Parcel* parcelTR = nullptr;
  Parcel* parcelBL = nullptr;
  Parcel* parcelB = nullptr;
  Parcel* parcelBR = nullptr;

  bool bStoneFalling = false;                            ///< a stone is counting down to fall (camera shakes)
  std::vector<Cell*> listCellFalling;                    ///< stones counting down, in the order found
  static constexpr float fStoneFallingTimeTotal = 2.5f;  ///< seconds from loose to drop

  static constexpr const char* kFallingRocksWarning = "Watch out for falling rocks.";
  static constexpr const char* kCrushedInformation = "Watch out for falling rocks. You have lost your cargo.";

  void Update() override;

  void StartGame(bool bRemoveTempFiles);
  // StartGame spread over frames, for a new game's 72 parcels: Begin does
  // what StartGame does before them; each Step then prepares one window of
  // nine, the Step after the last opens the window at the start, and the
  // next saves the profile and returns true. With nothing to prepare, the
  // first Step opens the start window and returns true.
  void BeginStartGame(bool bRemoveTempFiles);
  bool StepStartGame();
  bool IsPreparing() const { return bStarting_ && iPrepareNext_ < listPrepare_.size(); }
  void MoveTo(float fTx, float fTy);
  Cell* GetCell(int iCellWorldX, int iCellWorldY) const;
  // World units from the window's target (the robot, or the camera in the map
  // view) that the live cells always cover, up to their outer edges: the
  // window reaches 1.5 parcels past the centre parcel's middle, half a cell
  // less on the side where its cells end, and the target strays 0.65 of a
  // parcel from that middle before the window shifts.
  float GetViewReach() const { return std::min(fParcelWidth, fParcelHeight) * (1.5f - 0.65f) - 0.5f; }

  // All or nothing: on failure nothing that was saved before is lost, and
  // the result says why (also kept in SaveStatus for the player). Waits for
  // the save to land.
  SaveResult SaveGame();
  // The same save, decided and staged now; where the file system has a
  // writer thread its disk work lands there while frames go on, and
  // SaveOutcome() has no value until then. A save begun while one is in
  // flight waits for it first.
  void BeginSave();
  // The outcome of the last save begun, once it has landed (SaveStatus
  // knows it from then on); no value while it is in flight.
  std::optional<SaveResult> SaveOutcome();
  // Waits for a save in flight (leaving the game, quitting).
  void WaitForSave();
  // Deletes every temporary parcel file. One that cannot be deleted is moved
  // aside under a name no parcel reads, or else ignored for this run.
  void RemoveTempFiles();
  // A temporary file (name in the data directory) left from before this
  // start that could be neither deleted nor moved: it holds unsaved play
  // and is never loaded or promoted. Rewriting it makes it current again.
  bool IsStaleTemp(const std::string& fileName) const;
  void TempRewritten(const std::string& fileName);
  static constexpr std::string_view kStaleTag = ".stale-";
  void CreateSampleTube();

  void CheckCellAfterReveal(Cell* cell);
  void CheckCellForFalling(Cell* cell, bool bShowWarning);
  void RemoveCellFromFalling(Cell* c);

  // The nine places in GetCell order: C, B, R, L, T, BR, BL, TL, TR (absent ones are null).
  std::vector<Parcel*> LiveParcels() const;
  // The robot (x, y) is hit by a stone landing in cell (dx, dy); the bounds are inclusive.
  static bool IsInCell(int dx, int dy, float rx, float ry);

 private:
  struct Listed {
    Parcel* parcel;
    std::uint64_t serial;
  };

  int W() const { return static_cast<int>(fParcelWidth); }
  int H() const { return static_cast<int>(fParcelHeight); }
  void CheckStoneFalling();
  void FallStone(Cell* s);
  struct WindowSlot {
    Parcel* ParcelMngr::*member;
    int col;           ///< -1 left .. 1 right
    int row;           ///< -1 bottom .. 1 top
    const char* name;  ///< the object's name while it is there
  };
  static const WindowSlot kWindowSlots[9];
  Parcel*& SlotAt(int col, int row);
  bool RoomAbove(int iRowY) const;  ///< a parcel row may stand above the row anchored at iRowY
  // Moves the window one parcel towards (dx, dy), one of them 0.
  void Shift(int dx, int dy);
  void MoveRight();
  void MoveLeft();
  void MoveDown();
  void MoveUp();
  void DisableParcel(Parcel*& p);
  void Bind(Parcel*& slot, int x, int y);
  void NameParcels();
  void AddFalling(Cell* c);
  bool IsLive(const Cell* c) const;
  bool IsStillListedLive(size_t index) const;
  void ShowShortInformation(const std::string& text, float seconds);

  std::vector<Listed> listFallingBinding_;            // parallel to listCellFalling
  std::vector<std::pair<float, float>> listPrepare_;  ///< window centres of a new game's parcels
  std::size_t iPrepareNext_ = 0;
  bool bStartWindowOpen_ = false;
  bool bStarting_ = false;  ///< a start has begun and has not ended yet
  std::set<std::string> staleTemp_;
  // The save in flight, and the live parcels it saved, each with the binding
  // it saved (told once it has landed, if still bound so).
  std::unique_ptr<SaveTransaction> saving_;
  std::vector<std::pair<Parcel*, std::uint64_t>> savingLive_;
  std::optional<SaveResult> saveOutcome_;
};

}  // namespace underdig
