#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/headless/headless_host.h"
#include "scene_fixture.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/parcel.h"
#include "world/parcel_mngr.h"

namespace underdig {
namespace {

using Types = CellInfo::CellTypes;
// A live cell's background as drawn: where, which picture, mirrored.
using Look = std::tuple<int, int, const engine::Sprite*, bool>;

class CellLooksTest : public SceneTest {
 protected:
  ~CellLooksTest() override { Parcel::bLooksOnce = true; }

  // Every live cell's background in the window around (x, y).
  static std::vector<Look> LooksAround(int x, int y) {
    std::vector<Look> looks;
    for (int cy = y - 15; cy <= y + 15; ++cy)
      for (int cx = x - 15; cx <= x + 15; ++cx) {
        const Cell* c = ParcelMngr::ins->GetCell(cx, cy);
        if (!c || !c->cellInfo || c->iCellX != cx || c->iCellY != cy) continue;
        const auto* sr = c->goBg->GetComponent<engine::SpriteRenderer>();
        looks.emplace_back(cx, cy, sr->sprite, sr->flipX);
      }
    return looks;
  }

  // A new game's start, tunnels dug into two blocks, moves along a border
  // and a jump away and back (blocks made, bound from temporary files and
  // from game files); the looks after each step.
  std::vector<std::vector<Look>> Play(bool once) {
    Parcel::bLooksOnce = once;
    std::vector<std::vector<Look>> seen;
    HeadlessHost host;
    host.LoadScene("Mine");
    host.StepSeconds(0.5f);
    ParcelMngr& m = *ParcelMngr::ins;
    const int spots[][2] = {{0, -15},  {9, -15},    {10, -14}, {25, -40},
                            {24, -41}, {120, -300}, {0, -15},  {-11, -9}};
    for (const auto& p : spots) {
      m.MoveTo(static_cast<float>(p[0]), static_cast<float>(p[1]));
      // A cross-shaped tunnel over the block corner, revealed around.
      for (int d = -3; d <= 3; ++d)
        for (const auto& [x, y] : {std::pair{p[0] + d, p[1]}, std::pair{p[0], p[1] + d}})
          if (Cell* c = m.GetCell(x, y); c && c->cellInfo && y < 0) {
            c->cellInfo->SetCellType(Types::Dirt_Bg, true);
            c->cellInfo->SetRevealed(true, true);
            c->SetCellInfo(c->cellInfo, x, y);
          }
      seen.push_back(LooksAround(p[0], p[1]));
    }
    m.MoveTo(200, -500);
    m.MoveTo(0, -15);  // bound again from what was written
    seen.push_back(LooksAround(0, -15));
    return seen;
  }
};

// Choosing the looks once a block is in gives the pictures of choosing them
// as each cell comes in, everywhere in the window.
TEST_F(CellLooksTest, ChosenOnceABlockTheyAreThePicturesOfEachCellInTurn) {
  const auto eachInTurn = Play(false);
  engine::SceneManager::Unload();
  TestDir other;
  FileSystem otherFiles(other.path);
  SettingsStore otherSettings(other.path + "/settings.sqlite3");
  Random otherRandom(7);  // the same world again, in a fresh folder
  Services::files = &otherFiles;
  Services::settings = &otherSettings;
  Services::random = &otherRandom;
  const auto once = Play(true);
  engine::SceneManager::Unload();
  Services::files = &files;
  Services::settings = &settings;
  Services::random = &random;
  ASSERT_EQ(eachInTurn.size(), once.size());
  for (size_t k = 0; k < once.size(); ++k) {
    SCOPED_TRACE(k);
    ASSERT_GT(once[k].size(), 300u);
    EXPECT_EQ(eachInTurn[k], once[k]);
  }
}

}  // namespace
}  // namespace underdig
