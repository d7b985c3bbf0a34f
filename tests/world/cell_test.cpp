/*
 * Checks how a cell turns its record into pictures for background, front item and cracks. The
 * fixture builds a small parcel from the template and takes one cell from it. The view tests fill
 * one record, bind it with SetCellInfo and read the cell's objects, sprites or fields. The cell
 * goes on using that same record, so a later change to it shows after UpdateCracks, and the cell's
 * own edits can be read back from it.
 */
#include "world/cell.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "world/cell_info.h"
#include "world/cell_line.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"
#include "world/parcel_prefab.h"

namespace underdig {
namespace {

using Types = CellInfo::CellTypes;
using Subs = CellInfo::CellSubTypes;

TEST(CellTest, CrackStageFollowsTheHealthRatio) {
  // Index -1 means no crack; 0 to 3 grow heavier as the ratio falls. The pairs bracket each
  // change: 0.79 still gives 0 and 0.77 gives 1, while exactly 0.8 is already cracked.
  struct Case {
    float ratio;
    int index;
  } cases[] = {{1.0f, -1}, {0.81f, -1}, {0.8f, 0},  {0.79f, 0}, {0.77f, 1}, {0.53f, 1},
               {0.51f, 2}, {0.27f, 2},  {0.25f, 3}, {0.0f, 3},  {-0.5f, 3}};
  for (const Case& c : cases) EXPECT_EQ(Cell::CrackIndex(c.ratio), c.index) << c.ratio;
  // A stored cell without its full health reads 0 of 0 (or less than 0 of 0).
  const float inf = std::numeric_limits<float>::infinity();
  // Ordered comparisons with NaN are false, so it passes no threshold and must end at 3, the last
  // of the four crack sprites, like a ratio below zero.
  EXPECT_EQ(Cell::CrackIndex(std::numeric_limits<float>::quiet_NaN()), 3);
  EXPECT_EQ(Cell::CrackIndex(-inf), 3);
  EXPECT_EQ(Cell::CrackIndex(inf), -1);
}

// One cell object of a parcel template, with pictures to tell apart.
class CellViewTest : public ::testing::Test {
 protected:
  CellViewTest() {
    mngr = scene.CreateObject("ParcelMngr")->AddComponent<ParcelMngr>();
    mngr->spriteUnknown = &unknown;
    mngr->spriteGold = &gold;
    mngr->spriteDirt_Bg = &dug;
    mngr->spriteGrassBg = &grassBg;
    for (auto& s : crack) mngr->listSpriteCrack.push_back(&s);
    for (auto& s : items) mngr->listSpriteSubItems.push_back(&s);
    engine::SceneObject* root = ParcelPrefab::Build(scene, nullptr, 2, 2);
    cell = root->GetComponent<Parcel>()->listCellLine[0]->listCell[0];
  }

  void Show(Types type, Subs sub, bool revealed, float health = 100.0f) {
    info.SetCellType(type, false);
    info.SetCellSubType(sub, false);
    info.SetRevealed(revealed, false);
    info.SetHealth(health, false);
    cell->SetCellInfo(&info, 4, -7);
  }
  engine::SpriteRenderer* Sr(engine::SceneObject* go) { return go->GetComponent<engine::SpriteRenderer>(); }

  // Members are destroyed in reverse order, so the sprites, declared ahead of the scene, outlive
  // the renderers that point at them.
  engine::Sprite unknown, gold, dug, grassBg, crack[4], items[13];
  engine::Scene scene{"CellView"};
  ParcelMngr* mngr = nullptr;
  Cell* cell = nullptr;
  CellInfo info;
};

TEST_F(CellViewTest, AnUnrevealedCellShowsOnlyTheUnknownPicture) {
  Show(Types::Gold, Subs::GoldKey, false);
  EXPECT_TRUE(cell->goBg->ActiveSelf());
  EXPECT_EQ(Sr(cell->goBg)->sprite, &unknown);
  EXPECT_FALSE(cell->goFr->ActiveSelf());
  EXPECT_FALSE(cell->goEnv->ActiveSelf());
}

TEST_F(CellViewTest, FrontLayerDependsOnTheItem) {
  struct Case {
    Subs sub;
    const char* layer;
  } cases[] = {{Subs::TubeLR, "CellTube"},
               {Subs::TubeLT, "CellTube"},
               {Subs::GoldKey, "CellFr"},
               {Subs::CoinBag, "CellFr"}};
  for (const Case& c : cases) {
    // Health 0 would give crack stage 3 by its ratio alone, so the hidden goEnv below shows that
    // the dug background type overrides it.
    Show(Types::Dirt_Bg, c.sub, true, 0.0f);
    EXPECT_TRUE(cell->goFr->ActiveSelf());
    EXPECT_EQ(Sr(cell->goFr)->sortingLayerName, c.layer);
    // The item's enum value is its index in listSpriteSubItems.
    EXPECT_EQ(Sr(cell->goFr)->sprite, &items[static_cast<int>(c.sub)]);
    EXPECT_EQ(Sr(cell->goBg)->sprite, &dug);
    EXPECT_FALSE(cell->goEnv->ActiveSelf()) << "a dug cell has no cracks";
  }
  Show(Types::Dirt_Bg, Subs::None, true, 0.0f);
  EXPECT_FALSE(cell->goFr->ActiveSelf());
}

TEST_F(CellViewTest, DrillingShowsHeavierCracks) {
  Show(Types::Gold, Subs::None, true, 100.0f);
  EXPECT_FALSE(cell->goEnv->ActiveSelf());
  // The expected stages fit a full health of 100: 81 gives 0.81 and no crack, 60 gives 0.6 and
  // stage 1.
  const std::pair<float, int> steps[] = {{81.0f, -1}, {79.0f, 0}, {60.0f, 1}, {40.0f, 2}, {10.0f, 3}};
  for (const auto& [health, index] : steps) {
    info.SetHealth(health, false);
    cell->UpdateCracks();
    EXPECT_EQ(cell->goEnv->ActiveSelf(), index >= 0) << health;
    if (index >= 0) {
      EXPECT_EQ(Sr(cell->goEnv)->sprite, &crack[index]) << health;
    }
  }
}

TEST_F(CellViewTest, ShowingAnotherPlaceDropsALeftoverCountdown) {
  Show(Types::Stone_0, Subs::None, true);
  cell->bStoneFalling = true;
  cell->fStoneFallingRemTime = 0.1f;
  cell->SetCellInfo(&info, 4, -7);  // redrawn in place: the countdown runs on
  EXPECT_TRUE(cell->bStoneFalling);
  // The record is the same one; only the column changes, from 4 to 14, so the coordinates decide
  // whether the countdown is dropped.
  cell->SetCellInfo(&info, 14, -7);
  EXPECT_FALSE(cell->bStoneFalling);
  EXPECT_EQ(cell->fStoneFallingRemTime, 0.0f);
}

TEST_F(CellViewTest, EmptyingForTeleportKeepsOrClearsTheItem) {
  Show(Types::Gold, Subs::GoldKey, true);
  // Row 0 is emptied to grass background; the second Show binds row -7 again, which becomes dirt
  // background.
  cell->iCellY = 0;
  cell->SetCellEmptyForTeleport(false);
  EXPECT_EQ(info.GetCellType(), Types::GrassBg);
  EXPECT_EQ(info.GetCellSubType(), Subs::GoldKey);
  EXPECT_EQ(info.GetHealth(), 0.0f);
  EXPECT_EQ(Sr(cell->goBg)->sprite, &grassBg);

  Show(Types::Dirt_0, Subs::TubeTB, true);
  cell->SetCellEmptyForTeleport(true);
  EXPECT_EQ(info.GetCellType(), Types::Dirt_Bg);
  EXPECT_EQ(info.GetCellSubType(), Subs::None);

  Show(Types::Dirt_Bg, Subs::CoinBag, true, 0.0f);
  cell->ClearSubItem();
  EXPECT_EQ(info.GetCellSubType(), Subs::None);
  EXPECT_FALSE(cell->goFr->ActiveSelf());
}

}  // namespace
}  // namespace underdig
