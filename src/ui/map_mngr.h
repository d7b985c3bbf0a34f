#pragma once
#include <array>
#include <cstdint>

#include "platform/engine/behaviour.h"
#include "world/cell_info.h"

namespace underdig {

namespace engine {
class SceneObject;
class UiButton;
class UiImage;
class UiText;
}  // namespace engine

class Cell;

// The map menu, shown while a cell is selected in the map view: five
// favourite places to keep and jump back to, and the tube controls that lay a
// tube on the selected cell, step on to the next cell of the line and remove
// a tube again.
class MapMngr : public engine::Behaviour {
 public:
  static MapMngr* ins;
  static constexpr int kFavCount = 5;

  MapMngr();
  ~MapMngr() override;

  engine::SceneObject* goMenuMap = nullptr;  ///< the map menu; shown exactly while a cell is selected
  std::array<engine::UiButton*, kFavCount> listBtnFav{};        ///< one button per favourite slot
  std::array<engine::UiText*, kFavCount> listTxFav{};           ///< their labels
  std::array<engine::UiButton*, kFavCount> listBtnFavRemove{};  ///< one remove button per slot
  engine::UiButton* btnSubType = nullptr;  ///< lays the offered tube, or removes the cell's tube
  engine::UiButton* btnSubTypeNext = nullptr;
  engine::UiButton* btnSubTypePrev = nullptr;
  engine::UiImage* imgSubType = nullptr;        ///< picture of the offered kind, on the button
  engine::UiImage* imgSubTypePrice = nullptr;   ///< price badge
  engine::UiImage* imgSubTypeRemove = nullptr;  ///< remove mark: while shown the button removes the tube
  engine::UiText* txSubTypePrice = nullptr;     ///< price in coins
  static constexpr std::array<CellInfo::CellSubTypes, 6> listCellSubTypes{
      CellInfo::CellSubTypes::TubeLR, CellInfo::CellSubTypes::TubeTB, CellInfo::CellSubTypes::TubeTR,
      CellInfo::CellSubTypes::TubeRB, CellInfo::CellSubTypes::TubeBL, CellInfo::CellSubTypes::TubeLT};
  int iSubTypeCur = 0;  ///< position of the offered kind in listCellSubTypes
  CellInfo::CellSubTypes cellSubTypeCurrent = CellInfo::CellSubTypes::TubeLR;  ///< the kind offered now
  Cell* cellSelected = nullptr;                                                ///< the selected cell

  void Start() override;

  void SetSelectedCell(Cell* cell);
  void ClearSelected();
  void UpdateSelectedUI();
  void BtnFavClick(int iFavNo);
  void BtnFavRemoveClick(int iFavNo);

  void UpdateSubTypeUI();
  void BtnSubTypeNextClick();
  void BtnSubTypePrevClick();
  void BtnSubTypeClick();

  // The tube kind of c; None when c is missing, has no record or holds no tube.
  static CellInfo::CellSubTypes GetCellTubeType(const Cell* c);
  // Whether a new tube of kind t fits a passage whose neighbours open towards
  // it as given, and how many do (at most two may).
  static bool TubeFits(CellInfo::CellSubTypes t, bool above, bool below, bool left, bool right);
  // Pieces in the line of tubes through c: every live piece reached from it
  // through openings that meet, c included; 0 when c holds no tube.
  static int TubeLineLength(const Cell* c);

 private:
  void SelectNewCellAfterTubeAdd();
  void SetOffered(int position);
};

}  // namespace underdig
