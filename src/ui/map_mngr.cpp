/*
 * Runs the menu for the cell selected on the map: it keeps places in numbered slots, and lays or
 * removes tubes. A selection arrives through SetSelectedCell; the button handlers then act on it,
 * change the cell or the state in US, and redraw through UpdateSelectedUI, which ends in
 * UpdateSubTypeUI. A handler that moves the selection goes through InputMngr, so that marker,
 * camera and menu stay on one cell. The selected pointer names an object of the live window, which
 * may show another place once the window moves.
 */
#include "ui/map_mngr.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "ui/input_mngr.h"
#include "world/cell.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {

MapMngr* MapMngr::ins = nullptr;

namespace {
using T = CellInfo::CellSubTypes;

void Show(engine::UiButton* b, bool shown) {
  if (b) b->gameObject->SetActive(shown);
}
void Show(engine::UiImage* i, bool shown) {
  if (i) i->gameObject->SetActive(shown);
}
Cell* At(int x, int y) { return ParcelMngr::ins ? ParcelMngr::ins->GetCell(x, y) : nullptr; }
// A dug cell without a tube, with its record.
bool IsPassage(const Cell* c) { return c && c->cellInfo && c->cellInfo->IsEmpty(); }
// The neighbour's own tube is asked about one side; a missing cell or one without a tube opens
// nowhere.
bool Opens(const Cell* c, bool (*side)(T)) {
  const T t = MapMngr::GetCellTubeType(c);
  return t != T::None && side(t);
}
// The kind's number is the index into the picture list; a number past its end gives no picture.
const engine::Sprite* TubePicture(T t) {
  if (!ParcelMngr::ins) return nullptr;
  const auto& list = ParcelMngr::ins->listSpriteSubItems;
  const auto i = static_cast<size_t>(t);
  return i < list.size() ? list[i] : nullptr;
}
// The neighbours of a cell that open towards it.
struct Openers {
  bool above, below, left, right;
  int Count() const { return above + below + left + right; }
};
// Each neighbour is asked about the side that faces the cell: the one above, at y + 1, counts only
// if its tube opens at the bottom.
Openers OpenersOf(const Cell& s) {
  return {Opens(At(s.iCellX, s.iCellY + 1), &CellInfo::IsBottomExists),
          Opens(At(s.iCellX, s.iCellY - 1), &CellInfo::IsTopExists),
          Opens(At(s.iCellX - 1, s.iCellY), &CellInfo::IsRightExists),
          Opens(At(s.iCellX + 1, s.iCellY), &CellInfo::IsLeftExists)};
}
}  // namespace

MapMngr::MapMngr() {
  assert(!ins);
  ins = this;
}

MapMngr::~MapMngr() {
  // Only the registered object may clear the pointer; another one going away must leave it alone.
  if (ins == this) ins = nullptr;
}

void MapMngr::Start() {
  if (goMenuMap) goMenuMap->SetActive(false);
}

// The cell is stored before the redraw, because UpdateSelectedUI reads it and returns at once when
// it is null.
void MapMngr::SetSelectedCell(Cell* cell) {
  if (goMenuMap) goMenuMap->SetActive(true);
  cellSelected = cell;
  UpdateSelectedUI();
}

void MapMngr::ClearSelected() {
  if (goMenuMap) goMenuMap->SetActive(false);
  cellSelected = nullptr;
}

// ---------------------------------------------------------------- favourites

void MapMngr::UpdateSelectedUI() {
  if (!cellSelected || !US::ins) return;
  const US& us = *US::ins;
  const CellInfo* ci = cellSelected->cellInfo;
  // Only a revealed, empty cell can fill a free slot. A used slot stays pressable whatever is
  // selected, since pressing it travels to its place.
  const bool canAdd = ci && ci->IsRevealed() && ci->IsEmpty();
  for (size_t i = 0; i < kFavCount; ++i) {
    const bool used = us.listIsMapFav[i];
    if (listBtnFav[i]) listBtnFav[i]->interactable = used || canAdd;
    if (listTxFav[i])
      listTxFav[i]->text =
          used ? std::to_string(us.listMapFavX[i]) + "," + std::to_string(us.listMapFavY[i]) : "ADD";
    Show(listBtnFavRemove[i], used);
  }
  UpdateSubTypeUI();
}

// A used slot moves the map to its stored place; a free one stores the place of the selected cell.
void MapMngr::BtnFavClick(int iFavNo) {
  // Both ends: the slot number comes from the scene's button binding, which may be off.
  if (iFavNo < 0 || iFavNo >= kFavCount || !US::ins) return;
  US& us = *US::ins;
  const auto i = static_cast<size_t>(iFavNo);
  if (us.listIsMapFav[i]) {
    const int x = us.listMapFavX[i], y = us.listMapFavY[i];
    // The window moves before the lookup, so that the cell is sought among those live at the new
    // place.
    if (ParcelMngr::ins) ParcelMngr::ins->MoveTo(static_cast<float>(x), static_cast<float>(y));
    Cell* cell = At(x, y);
    if (cell && cell->cellInfo && InputMngr::ins) {
      // This calls back into SetSelectedCell, which redraws the menu, so this path needs no redraw
      // of its own.
      InputMngr::ins->MapSetSelectedCell(cell, cell->iCellX, cell->iCellY);
    } else if (InputMngr::ins) {
      // The window was rebuilt: the old selection names a cell object that
      // now shows another place.
      InputMngr::ins->MapClearSelectedCell();
    }
    return;
  }
  if (!cellSelected) return;
  us.listMapFavX[i] = cellSelected->iCellX;
  us.listMapFavY[i] = cellSelected->iCellY;
  us.listIsMapFav[i] = true;
  UpdateSelectedUI();
}

void MapMngr::BtnFavRemoveClick(int iFavNo) {
  if (iFavNo < 0 || iFavNo >= kFavCount || !US::ins) return;
  const auto i = static_cast<size_t>(iFavNo);
  US::ins->listIsMapFav[i] = false;
  US::ins->listMapFavX[i] = 0;
  US::ins->listMapFavY[i] = 0;
  UpdateSelectedUI();
}

// ---------------------------------------------------------------- tubes

CellInfo::CellSubTypes MapMngr::GetCellTubeType(const Cell* c) {
  // One answer covers a missing cell, a cell without its record and a cell that is no tube, so
  // callers need a single test.
  if (!c || !c->cellInfo || !c->cellInfo->IsTube()) return T::None;
  return c->cellInfo->GetCellSubType();
}

// Walks outwards from the given cell over tubes whose openings meet, and counts them with the
// start included. Three joined tubes in a row give 3 whichever of them is passed; a cell without a
// tube gives 0.
int MapMngr::TubeLineLength(const Cell* c) {
  if (GetCellTubeType(c) == T::None || !ParcelMngr::ins) return 0;
  struct Side {
    int dx, dy;
    bool (*out)(T);
    bool (*in)(T);
  };
  // Both tubes must open towards each other: out is asked of the tube being left, in of the
  // neighbour on that side.
  static constexpr Side kSides[] = {{-1, 0, &CellInfo::IsLeftExists, &CellInfo::IsRightExists},
                                    {1, 0, &CellInfo::IsRightExists, &CellInfo::IsLeftExists},
                                    {0, 1, &CellInfo::IsTopExists, &CellInfo::IsBottomExists},
                                    {0, -1, &CellInfo::IsBottomExists, &CellInfo::IsTopExists}};
  std::vector<std::pair<int, int>> seen{{c->iCellX, c->iCellY}};
  std::vector<std::pair<int, int>> todo = seen;
  // A line longer than the live window goes on beyond it; what is live is counted.
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    const T t = GetCellTubeType(ParcelMngr::ins->GetCell(x, y));
    for (const Side& s : kSides) {
      if (!s.out(t)) continue;
      const std::pair<int, int> next{x + s.dx, y + s.dy};
      // Cells are marked when queued, not when taken, so a closed loop ends and no cell is counted
      // twice.
      if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
      const T n = GetCellTubeType(ParcelMngr::ins->GetCell(next.first, next.second));
      if (n == T::None || !s.in(n)) continue;
      seen.push_back(next);
      todo.push_back(next);
    }
  }
  return static_cast<int>(seen.size());
}

// The test runs one way: the new tube may also open towards stone. With only above set, a kind
// with a top opening fits; with nothing set, every kind does.
bool MapMngr::TubeFits(CellInfo::CellSubTypes t, bool above, bool below, bool left, bool right) {
  // Every neighbour that opens towards the cell must meet an opening of the new tube.
  return (!above || CellInfo::IsTopExists(t)) && (!below || CellInfo::IsBottomExists(t)) &&
         (!left || CellInfo::IsLeftExists(t)) && (!right || CellInfo::IsRightExists(t));
}

// The position must lie inside listCellSubTypes. Position and kind change together here, so that
// the next and previous buttons go on from the kind just offered.
void MapMngr::SetOffered(int position) {
  iSubTypeCur = position;
  cellSubTypeCurrent = listCellSubTypes[static_cast<size_t>(position)];
}

void MapMngr::BtnSubTypeNextClick() {
  // Wraps at the end: in a list of 6, position 5 is followed by 0. The previous button wraps the
  // other way.
  SetOffered(iSubTypeCur + 1 >= static_cast<int>(listCellSubTypes.size()) ? 0 : iSubTypeCur + 1);
  UpdateSelectedUI();
}

void MapMngr::BtnSubTypePrevClick() {
  SetOffered(iSubTypeCur - 1 < 0 ? static_cast<int>(listCellSubTypes.size()) - 1 : iSubTypeCur - 1);
  UpdateSelectedUI();
}

void MapMngr::UpdateSubTypeUI() {
  Cell* s = cellSelected;
  const CellInfo* ci = s ? s->cellInfo : nullptr;
  // An empty cell can take a tube and a tube can be taken out; for anything else the whole group
  // of controls is hidden.
  if (!ci || (!ci->IsEmpty() && !ci->IsTube())) {
    Show(btnSubType, false);
    Show(btnSubTypeNext, false);
    Show(btnSubTypePrev, false);
    Show(imgSubTypePrice, false);
    Show(imgSubTypeRemove, false);
    return;
  }
  // The price is asked for by the cell's row alone, so stepping through the kinds does not change
  // it.
  const int price = US::GetSubTypePrice(s->iCellY);
  if (txSubTypePrice) txSubTypePrice->text = std::to_string(price);
  Show(btnSubType, true);
  if (ci->IsTube()) {
    // The list position stays: the next button goes on from where it was.
    cellSubTypeCurrent = ci->GetCellSubType();
    // Taking a tube out spends no coins, so neither price nor fit matters here.
    if (btnSubType) btnSubType->interactable = true;
    Show(btnSubTypeNext, false);
    Show(btnSubTypePrev, false);
    Show(imgSubTypePrice, false);
    Show(imgSubTypeRemove, true);
  } else {
    const Openers o = OpenersOf(*s);
    // Three or more neighbours opening towards the cell rule out every kind. With one opening from
    // above, the offered kind must open at its top.
    const bool fits = o.Count() <= 2 && TubeFits(cellSubTypeCurrent, o.above, o.below, o.left, o.right);
    const bool affordable = US::ins && US::ins->iCoinCount >= price;
    if (btnSubType) btnSubType->interactable = fits && affordable;
    Show(btnSubTypeNext, true);
    Show(btnSubTypePrev, true);
    Show(imgSubTypePrice, true);
    Show(imgSubTypeRemove, false);
  }
  if (imgSubType) imgSubType->sprite = TubePicture(cellSubTypeCurrent);
}

// Takes the tube out if the cell has one, otherwise pays for the offered kind and lays it.
void MapMngr::BtnSubTypeClick() {
  Cell* s = cellSelected;
  if (!s || !s->cellInfo || !US::ins) return;
  CellInfo& ci = *s->cellInfo;
  if (ci.IsTube()) {
    ci.SetCellSubType(T::None, true);
    s->UpdateCellSprites();
    // The cell is an empty passage again: ADD may be pressed now.
    UpdateSelectedUI();
    // The stone above an empty cell may now fall.
    if (ParcelMngr::ins) ParcelMngr::ins->CheckCellForFalling(s, true);
    return;
  }
  // Only what the button offers: a fitting tube the player can pay for.
  if (!btnSubType || !btnSubType->interactable || !ci.IsEmpty()) return;
  US::ins->SpendCoins(US::GetSubTypePrice(s->iCellY));
  ci.SetCellSubType(cellSubTypeCurrent, true);
  s->UpdateCellSprites();
  // Measured only once the tube is in the cell: before that, TubeLineLength would find no tube
  // here and return 0.
  US::ins->records.SetLongestTubeLine(TubeLineLength(s));
  UpdateSelectedUI();
  // Comes last because it may change cellSelected; if no passage lies ahead, the selection stays
  // and the redraw above stands.
  SelectNewCellAfterTubeAdd();
}

// Follows the new tube to the next passage and offers a kind that carries the line on, so that a
// line can be laid by repeated presses while the offer fits and the coins last.
void MapMngr::SelectNewCellAfterTubeAdd() {
  Cell* s = cellSelected;
  const T t = GetCellTubeType(s);
  if (t == T::None) return;
  enum class Dir { Down, Up, Left, Right };
  struct Way {
    Dir dir;
    bool (*opening)(T);
    int dx, dy;
  };
  // The order is the priority: a tube open at the bottom and the right leads down if the cell
  // below is a passage, otherwise right.
  static constexpr Way kWays[] = {{Dir::Down, &CellInfo::IsBottomExists, 0, -1},
                                  {Dir::Up, &CellInfo::IsTopExists, 0, 1},
                                  {Dir::Left, &CellInfo::IsLeftExists, -1, 0},
                                  {Dir::Right, &CellInfo::IsRightExists, 1, 0}};
  const Way* way = nullptr;
  Cell* n = nullptr;
  for (const Way& w : kWays) {
    if (!w.opening(t)) continue;
    Cell* c = At(s->iCellX + w.dx, s->iCellY + w.dy);
    if (!IsPassage(c)) continue;
    way = &w;
    n = c;
    break;
  }
  if (!n) return;
  // From here cellSelected is normally N, and only s still names the cell just filled.
  if (InputMngr::ins)
    InputMngr::ins->MapSetSelectedCell(n, n->iCellX, n->iCellY);
  else
    SetSelectedCell(n);

  // N connects back to S; the first further side that can take a tube decides the kind.
  struct Test {
    int dx, dy;
    bool (*facing)(T);  ///< the opening of that neighbour that faces N
    T kind;
  };
  struct Tests {
    Dir dir;
    Test tests[3];
  };
  // Rows are keyed by the step from S to N, so each kind in a row opens back towards S. After a
  // step down, going on below gives TubeTB, a turn left TubeLT and a turn right TubeTR. Straight
  // on stands first in each row, so it wins over a turn.
  static constexpr Tests kTable[] = {{Dir::Down,
                                      {{0, -1, &CellInfo::IsTopExists, T::TubeTB},
                                       {-1, 0, &CellInfo::IsRightExists, T::TubeLT},
                                       {1, 0, &CellInfo::IsLeftExists, T::TubeTR}}},
                                     {Dir::Up,
                                      {{0, 1, &CellInfo::IsBottomExists, T::TubeTB},
                                       {-1, 0, &CellInfo::IsRightExists, T::TubeBL},
                                       {1, 0, &CellInfo::IsLeftExists, T::TubeRB}}},
                                     {Dir::Left,
                                      {{-1, 0, &CellInfo::IsRightExists, T::TubeLR},
                                       {0, 1, &CellInfo::IsBottomExists, T::TubeTR},
                                       {0, -1, &CellInfo::IsTopExists, T::TubeRB}}},
                                     {Dir::Right,
                                      {{1, 0, &CellInfo::IsLeftExists, T::TubeLR},
                                       {0, 1, &CellInfo::IsBottomExists, T::TubeLT},
                                       {0, -1, &CellInfo::IsTopExists, T::TubeBL}}}};
  for (const Tests& row : kTable) {
    if (row.dir != way->dir) continue;
    for (const Test& test : row.tests) {
      const Cell* side = At(n->iCellX + test.dx, n->iCellY + test.dy);
      if (!side || !side->cellInfo) continue;
      // A side serves if it is a tube already opening onto N, which the line can join, or an empty
      // cell it can go on into.
      if (!Opens(side, test.facing) && !side->cellInfo->IsEmpty()) continue;
      for (size_t k = 0; k < listCellSubTypes.size(); ++k)
        if (listCellSubTypes[k] == test.kind) SetOffered(static_cast<int>(k));
      // Selecting N drew the menu with the earlier offer, so it is drawn again. If no side serves,
      // that earlier offer stays.
      UpdateSelectedUI();
      return;
    }
  }
}

}  // namespace underdig
