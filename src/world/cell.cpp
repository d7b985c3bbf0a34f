#include "world/cell.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "world/cell_info.h"
#include "world/cell_look.h"
#include "world/parcel_mngr.h"

namespace underdig {

namespace {

const engine::Sprite* PictureAt(const std::vector<const engine::Sprite*>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)];
}

}  // namespace

Cell::Cell(engine::SceneObject* bg, engine::SceneObject* env, engine::SceneObject* fr)
    : goBg(bg), goEnv(env), goFr(fr) {
  if (goBg) srBg = goBg->GetComponent<engine::SpriteRenderer>();
  if (goEnv) srEnv = goEnv->GetComponent<engine::SpriteRenderer>();
  if (goFr) srFr = goFr->GetComponent<engine::SpriteRenderer>();
}

void Cell::SetCellInfo(CellInfo* ci, int iWx, int iWy) {
  // A pooled cell object shows another place now: a countdown left from the
  // stone it showed there must not drop a stone here early.
  if (iWx != iCellX || iWy != iCellY) {
    bStoneFalling = false;
    fStoneFallingRemTime = 0.0f;
  }
  iCellX = iWx;
  iCellY = iWy;
  cellInfo = ci;
  goBg->SetActive(false);
  goEnv->SetActive(false);
  goFr->SetActive(false);
  UpdateCellSprites();
}

void Cell::UpdateCellSprites() {
  if (!cellInfo) return;
  goBg->SetActive(true);
  goEnv->SetActive(false);
  if (cellInfo->IsRevealed()) {
    const bool hasItem = cellInfo->GetCellSubType() != CellInfo::CellSubTypes::None;
    goFr->SetActive(hasItem);
    if (hasItem && srFr) {
      srFr->sortingLayerName = cellInfo->IsTube() ? "CellTube" : "CellFr";
      const int index = static_cast<int>(cellInfo->GetCellSubType());
      srFr->sprite = ParcelMngr::ins ? PictureAt(ParcelMngr::ins->listSpriteSubItems, index) : nullptr;
    }
  } else {
    goFr->SetActive(false);
  }
  if (!bLooksDeferred) ChooseLooks(true);
  UpdateCracks();
}

bool Cell::bLooksDeferred = false;

void Cell::ChooseLooks(bool withNeighbours) {
  ShowBackground();
  if (withNeighbours) RefreshNeighbours();
}

namespace {

constexpr struct {
  int dx, dy, side;
} kSides[] = {
    {-1, 0, CellLook::kLeft}, {0, 1, CellLook::kTop}, {1, 0, CellLook::kRight}, {0, -1, CellLook::kBottom}};
constexpr struct {
  int dx, dy, corner;
} kCorners[] = {{-1, 1, CellLook::kTopLeft},
                {1, 1, CellLook::kTopRight},
                {1, -1, CellLook::kBottomRight},
                {-1, -1, CellLook::kBottomLeft}};

bool IsOpen(CellInfo::CellTypes t) {
  return t == CellInfo::CellTypes::Dirt_Bg || t == CellInfo::CellTypes::GrassBg;
}

// The live cell object showing world cell (x, y), if its parcel is in the window.
Cell* LiveCellAt(int x, int y) {
  Cell* c = ParcelMngr::ins ? ParcelMngr::ins->GetCell(x, y) : nullptr;
  // A pooled object still bound to another place does not count.
  return c && c->cellInfo && c->iCellX == x && c->iCellY == y ? c : nullptr;
}

}  // namespace

void Cell::ShowBackground() {
  if (!srBg || !cellInfo) return;
  CellLook::Look look;
  if (CellLook::ins) {
    int solid = 0, seen = 0;
    for (const auto& s : kSides) {
      const int x = iCellX + s.dx, y = iCellY + s.dy;
      if (y > 0) continue;  // the sky: open, and nothing there to be seen
      const Cell* n = LiveCellAt(x, y);
      const bool revealed = n && n->cellInfo->IsRevealed();
      const CellInfo::CellTypes t = n ? n->cellInfo->GetCellType() : CellInfo::CellTypes::None;
      if (revealed) seen |= s.side;
      if (!revealed || !IsOpen(t)) solid |= s.side;
    }
    int seenCorners = 0, solidCorners = 0;
    const bool unknown = !cellInfo->IsRevealed() && seen == 0;
    const bool openCorner = cellInfo->GetCellType() == CellInfo::CellTypes::Dirt_Bg &&
                            (solid & (CellLook::kLeft | CellLook::kTop)) == 0;
    if (unknown || openCorner)
      for (const auto& c : kCorners) {
        if (iCellY + c.dy > 0) continue;  // the sky
        const Cell* n = LiveCellAt(iCellX + c.dx, iCellY + c.dy);
        const bool revealed = n && n->cellInfo->IsRevealed();
        if (revealed) seenCorners |= c.corner;
        if (!revealed || !IsOpen(n->cellInfo->GetCellType())) solidCorners |= c.corner;
      }
    look = CellLook::ins->Choose(*cellInfo, iCellX, iCellY, solid, seen, seenCorners, solidCorners);
  }
  srBg->sprite = look.sprite ? look.sprite : cellInfo->GetSprite();
  srBg->flipX = look.sprite && look.flipX;
}

void Cell::RefreshNeighbours() {
  // A neighbour's edges depend on this cell: dug or seen, it redraws them.
  if (!CellLook::ins) return;
  for (const auto& s : kSides)
    if (Cell* n = LiveCellAt(iCellX + s.dx, iCellY + s.dy); n && n != this) n->ShowBackground();
  // Unknown ground beyond a corner fades towards a seen cell there, and a
  // tunnel there may lie in this cell's corner shadow.
  for (const auto& c : kCorners)
    if (Cell* n = LiveCellAt(iCellX + c.dx, iCellY + c.dy);
        n && n != this && (!n->cellInfo->IsRevealed() || IsOpen(n->cellInfo->GetCellType())))
      n->ShowBackground();
}

int Cell::CrackIndex(float ratio) {
  if (ratio > 0.8f) return -1;
  // Below zero, or no ratio at all (0 of 0): the heaviest stage, and no
  // conversion of an infinite or NaN quotient to int.
  if (!(ratio >= 0.0f)) return 3;
  return std::clamp(3 - static_cast<int>(std::trunc(ratio / 0.26f)), 0, 3);
}

void Cell::UpdateCracks() {
  if (!cellInfo || !cellInfo->CanDig()) return;
  const int index = CrackIndex(cellInfo->GetHealth() / cellInfo->GetHealthMax());
  if (index < 0) {
    goEnv->SetActive(false);
    return;
  }
  goEnv->SetActive(true);
  if (srEnv) srEnv->sprite = ParcelMngr::ins ? PictureAt(ParcelMngr::ins->listSpriteCrack, index) : nullptr;
}

void Cell::ClearSubItem() {
  if (cellInfo) cellInfo->SetCellSubType(CellInfo::CellSubTypes::None, true);
  goFr->SetActive(false);
}

void Cell::SetCellEmptyForTeleport(bool bClearSubType) {
  if (!cellInfo) return;
  cellInfo->SetCellType(iCellY == 0 ? CellInfo::CellTypes::GrassBg : CellInfo::CellTypes::Dirt_Bg, true);
  if (bClearSubType) cellInfo->SetCellSubType(CellInfo::CellSubTypes::None, true);
  cellInfo->SetHealth(0.0f, true);
  ShowBackground();
  RefreshNeighbours();
}

}  // namespace underdig
