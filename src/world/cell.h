#pragma once

#include "platform/engine/component.h"

namespace underdig {

namespace engine {
class SceneObject;
class SpriteRenderer;
}  // namespace engine

class CellInfo;

// The live object that shows one cell: material at the back, cracks in the
// middle, item or tube in front. Pooled with its parcel and rebound by
// SetCellInfo, so it never owns the record it shows.
class Cell : public engine::Component {
 public:
  // The three layer objects each carry a SpriteRenderer.
  Cell(engine::SceneObject* goBg, engine::SceneObject* goEnv, engine::SceneObject* goFr);

  int iCellX = 0;                        ///< world cell x shown
  int iCellY = 0;                        ///< world cell y shown (0 surface, negative below)
  bool bStoneFalling = false;            ///< countdown of the stone in this cell has started
  float fStoneFallingRemTime = 0.0f;     ///< seconds left before that stone drops
  CellInfo* cellInfo = nullptr;          ///< record shown; owned by the parcel
  engine::SceneObject* goBg = nullptr;   ///< material layer
  engine::SceneObject* goEnv = nullptr;  ///< crack layer
  engine::SceneObject* goFr = nullptr;   ///< item / tube layer

  void SetCellInfo(CellInfo* ci, int iWx, int iWy);
  void UpdateCellSprites();
  void UpdateCracks();
  void ClearSubItem();
  void SetCellEmptyForTeleport(bool bClearSubType);

  // Crack picture for a health ratio: -1 while the layer stays hidden, else 0 (light) .. 3 (heavy).
  static int CrackIndex(float ratio);

  // While a parcel binds all its cells at once, a cell's background and its
  // neighbours' are not chosen as each cell comes in; the parcel chooses
  // them once when all are in (ChooseLooks).
  static bool bLooksDeferred;
  // The background picture chosen now, and the neighbours' that depend on
  // this cell too when withNeighbours.
  void ChooseLooks(bool withNeighbours);

 private:
  // The background picture: the record's, as the cell look dresses it.
  void ShowBackground();
  void RefreshNeighbours();

  engine::SpriteRenderer* srBg = nullptr;
  engine::SpriteRenderer* srEnv = nullptr;
  engine::SpriteRenderer* srFr = nullptr;
};

}  // namespace underdig
