#include "world/parcel.h"

#include <gtest/gtest.h>

#include "test_dir.h"
#include "world_fixture.h"

namespace underdig {
namespace {

using testing::LogCapture;
using testing::World;
using Types = CellInfo::CellTypes;

// Binding places a parcel on its anchor in the world and leaves its depth alone,
// however often the object is rebound.
TEST(ParcelTest, BindingKeepsTheDepth) {
  TestDir dir;
  World w(dir.path);
  w.pool->gameObject->localPosition = {3, 4, 2};
  w.Prepared().Start();
  for (int k = 0; k < 3; ++k) {
    w.mngr->MoveTo(0, -5);
    for (Parcel* p : w.mngr->LiveParcels()) {
      if (!p) continue;
      const engine::Vec3 at = p->gameObject->WorldPosition();
      EXPECT_EQ(at.x, static_cast<float>(p->iWorldX));
      EXPECT_EQ(at.y, static_cast<float>(p->iWorldY));
      EXPECT_EQ(at.z, 2.0f);
    }
  }
}

TEST(ParcelTest, MissingCellsAreGeneratedIntoTheGameFile) {
  TestDir dir;
  World w(dir.path);
  // Parcel (0,-15) holds cell 0_0 only (world -5,-10), as an older game file might.
  ASSERT_TRUE(
      w.files->WriteAllText(w.files->PathOf("parcel_game_1_p0_m15.txt"),
                            "0_0_cellType : -3 : System.Int32 ; 0_0_fHealthMax : 42 : System.Single ; "
                            "0_0_fHealth : 0 : System.Single ; "
                            "0_0_cellSubType : 12 : System.Int32 ; 0_0_bRevealed : True : System.Boolean"));
  w.Prepared().Start();
  const CellInfo& kept = w.Info(-5, -10);
  EXPECT_EQ(kept.GetCellType(), Types::Dirt_Bg);
  EXPECT_EQ(kept.GetHealthMax(), 42.0f);
  EXPECT_EQ(kept.GetCellSubType(), CellInfo::CellSubTypes::CoinBag);
  EXPECT_TRUE(kept.IsRevealed());
  EXPECT_FALSE(w.mngr->parcelB->bTempFileDirty) << "generation marks nothing";
  ParcelFile file("parcel_game_1_p0_m15");
  EXPECT_EQ(file.Count(), 500u);
  EXPECT_FALSE(file.HasKey("IsExists"));
  EXPECT_EQ(file.GetInt("0_0_cellType"), -3);
  // Generated cells are stored as generated: a reload gives the same world.
  const Types generated = w.Info(4, -19).GetCellType();
  EXPECT_EQ(file.GetInt("9_9_cellType"), static_cast<int>(generated));
  EXPECT_EQ(file.GetFloat("9_9_fHealthMax"), 50.0f + 5.0f * 19.0f);
}

TEST(ParcelTest, ACompleteTemporaryFileWinsOverTheGameFile) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.Set(-3, -4, Types::Dirt_Bg);
  w.mngr->MoveTo(200, -300);  // parcel (0,-5) writes its temporary file
  ASSERT_TRUE(w.files->Exists(w.files->PathOf("parcel_temp_1_p0_m5.txt")));
  w.mngr->MoveTo(0, -5);
  EXPECT_EQ(w.Info(-3, -4).GetCellType(), Types::Dirt_Bg);
  EXPECT_FALSE(w.mngr->parcelC->bTempFileDirty) << "binding starts clean";

  // Without "IsExists" the temporary file counts as absent.
  w.mngr->MoveTo(200, -300);
  ASSERT_TRUE(
      w.files->WriteAllText(w.files->PathOf("parcel_temp_1_p0_m5.txt"), "1_1_cellType : -3 : System.Int32"));
  w.mngr->MoveTo(0, -5);
  EXPECT_NE(w.Info(-3, -4).GetCellType(), Types::Dirt_Bg);
}

// Values of the wrong type, as a foreign tool might leave them, cost the cell
// (made anew) or the temporary file (ignored), never the game.
TEST(ParcelTest, ValuesOfTheWrongTypeAreNotFatal) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.mngr->MoveTo(200, -300);
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      // Parcel (0,-15), cell 0_0 (world -5,-10): health stored as text.
      {"parcel_game_1_p0_m15",
       "0_0_cellType : -3 : System.Int32 ; 0_0_fHealthMax : 42 : System.Single ; "
       "0_0_fHealth : x : System.String"},
      // Parcel (0,-5), cell 0_0 (world -5,0): the material stored as text.
      {"parcel_temp_1_p0_m5", "IsExists : True : System.Boolean ; 0_0_cellType : x : System.String"},
      // Parcel (-10,-5): the completeness flag stored as a number.
      {"parcel_temp_1_m10_m5", "IsExists : 1 : System.Int32 ; 1_1_cellType : -3 : System.Int32"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.files->WriteAllText(w.files->PathOf(std::string(c.file) + ".txt"), c.text));
  }
  LogCapture log;
  w.mngr->MoveTo(0, -5);
  EXPECT_NE(w.Info(-5, -10).GetHealthMax(), 42.0f) << "made anew";
  EXPECT_EQ(ParcelFile("parcel_game_1_p0_m15").GetFloat("0_0_fHealth"), w.Info(-5, -10).GetHealth());
  EXPECT_EQ(log.Count("parcel_game_1_p0_m15"), 1);
  EXPECT_NE(w.Info(-5, 0).GetCellType(), Types::None);
  EXPECT_EQ(ParcelFile("parcel_temp_1_p0_m5").GetInt("0_0_cellType"),
            static_cast<int>(w.Info(-5, 0).GetCellType()));
  EXPECT_EQ(log.Count("parcel_temp_1_p0_m5"), 1) << "the file that was read is named";
  EXPECT_NE(w.Info(-14, -1).GetCellType(), Types::Dirt_Bg) << "loaded from the game file";
  EXPECT_EQ(log.Count("parcel_temp_1_m10_m5"), 1);
}

TEST(ParcelTest, SaveToGameFileStoresTheBlockAndDropsTheTemporaryFile) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  w.Set(-3, -4, Types::Dirt_Bg);
  Parcel* c = w.mngr->parcelC;
  c->SaveToTempFile();
  ASSERT_TRUE(w.files->Exists(w.files->PathOf("parcel_temp_1_p0_m5.txt")));
  c->SaveToGameFile();
  EXPECT_FALSE(w.files->Exists(w.files->PathOf("parcel_temp_1_p0_m5.txt")));
  ParcelFile game("parcel_game_1_p0_m5");
  EXPECT_TRUE(game.GetBool("IsExists"));
  EXPECT_EQ(game.Count(), 501u);
  EXPECT_EQ(game.GetInt("2_4_cellType"), static_cast<int>(Types::Dirt_Bg));
  EXPECT_TRUE(c->bTempFileDirty) << "stays marked until rebound";
}

// One pooled object bound at one size and then another stores every cell of
// each under its own column and row.
TEST(ParcelTest, CellKeysFollowTheParcelSize) {
  TestDir dir;
  World w(dir.path);
  w.Prepared().Start();
  engine::SceneObject* go = w.pool->GetGo();
  go->SetActive(true);
  Parcel* p = go->GetComponent<Parcel>();
  const struct { int w, h, x; } sizes[] = {{6, 4, 500}, {10, 10, 600}, {10, 3, 700}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.x);
    w.mngr->fParcelWidth = static_cast<float>(size.w);
    w.mngr->fParcelHeight = static_cast<float>(size.h);
    p->StartGame(size.x, -15);
    p->SaveToGameFile();
    ParcelFile file(p->GetGameFileName());
    EXPECT_EQ(file.Count(), static_cast<size_t>(1 + 5 * size.w * size.h));
    for (int i = 0; i < size.w; ++i) {
      for (int j = 0; j < size.h; ++j) {
        const CellInfo& ci = p->listCellInfo[static_cast<size_t>(i)][static_cast<size_t>(j)];
        const std::string key = Parcel::GetCellLineKey(i, j);
        ASSERT_EQ(file.GetInt(key + "cellType"), static_cast<int>(ci.GetCellType())) << key;
        ASSERT_EQ(file.GetFloat(key + "fHealthMax"), ci.GetHealthMax()) << key;
      }
    }
  }
}

}  // namespace
}  // namespace underdig
