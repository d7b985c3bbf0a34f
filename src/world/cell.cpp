#include "world/cell.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "world/cell_info.h"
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
  if (srBg) srBg->sprite = cellInfo->GetSprite();
  UpdateCracks();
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
  if (srBg) srBg->sprite = cellInfo->GetSprite();
}

}  // namespace underdig
