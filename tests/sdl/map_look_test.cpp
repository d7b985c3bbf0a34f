#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/render_list.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_layout.h"
#include "platform/png_writer.h"
#include "platform/sdl/offscreen_renderer.h"
#include "scenes/art.h"
#include "scenes/play_fixture.h"
#include "ui/input_mngr.h"
#include "ui/map_mngr.h"

namespace underdig {
namespace {

// The map view and the teleport-base menu as a player sees them, drawn on two
// window sizes. Set UNDERDIG_SHOT_DIR to keep the pictures.
class MapLookTest : public PlayTest {
 protected:
  explicit MapLookTest(int w, int h) : PlayTest(w, h), w_(w), h_(h) {}

  // Draws the frame; true when the selection marker is among what is drawn.
  bool Shoot(const std::string& name) {
    host.StepSeconds(0.5f);
    const auto problems = engine::LayoutProblems(*engine::SceneManager::Current(), static_cast<float>(w_),
                                                 static_cast<float>(h_));
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << name << ":" << all;
    engine::RenderList list;
    list.Build(*engine::SceneManager::Current(), w_, h_);
    bool marker = false;
    for (const engine::DrawCommand& c : list.commands)
      if (c.sprite && c.sprite == Art::Shared().Get("spriteCellSelected")) marker = true;
    if (const char* dir = std::getenv("UNDERDIG_SHOT_DIR")) {
      sdl::OffscreenRenderer target(w_, h_);
      if (target.Ok() && target.UploadPages(Art::Shared().Pages()))
        PngWriter::Write(target.Render(list), std::string(dir) + "/" + name + "-" + std::to_string(w_) + "x" +
                                                  std::to_string(h_) + ".png");
    }
    return marker;
  }

  void Run() {
    us().iCoinCount = 80;
    us().iTeleportStoneCount = 6;
    // A dug gallery at rows -12 to -14 with a shaft down to it.
    for (int x = -6; x <= 6; ++x) Put(x, -14, Types::Dirt_Bg);
    for (int y = -13; y >= -16; --y) Put(4, y, Types::Dirt_Bg);
    for (int y = -12; y <= -1; ++y) Put(-3, y, Types::Dirt_Bg);
    RestAt(0, -14);
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.ClickButton("btnMap"));
    InputMngr::ins->MapSetSelectedCell(CellAt(-3, -1), -3, -1);
    EXPECT_TRUE(Shoot("map-selection"));

    // A line laid down the shaft at x = -3, two presses in.
    MapMngr& map = *MapMngr::ins;
    map.BtnSubTypeNextClick();  // TubeTB
    ASSERT_TRUE(host.ClickButton("btnSubType"));
    ASSERT_TRUE(host.ClickButton("btnSubType"));
    EXPECT_TRUE(Shoot("map-tube-line"));

    // A favourite added here and jumped to from far away.
    ASSERT_TRUE(host.ClickButton("btnFav0"));
    InputMngr::ins->MapSetSelectedCell(CellAt(4, -16), 4, -16);
    ASSERT_TRUE(host.ClickButton("btnFav1"));
    engine::Camera::main->gameObject->localPosition.x += 40;
    host.StepSeconds(0.3f);
    ASSERT_TRUE(host.ClickButton("btnFav0"));
    EXPECT_TRUE(Shoot("map-favourite-jump"));

    ASSERT_TRUE(host.ClickButton("btnMap"));
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.ClickButton("btnTeleport"));
    Shoot("teleport-menu");
    EXPECT_TRUE(host.IsShown("maTeleportBase"));
  }

  int w_, h_;
};

struct MapLook720 : MapLookTest {
  MapLook720() : MapLookTest(1280, 720) {}
};
struct MapLook1080 : MapLookTest {
  MapLook1080() : MapLookTest(1920, 1080) {}
};

TEST_F(MapLook720, MapViewAndTeleportMenu) { Run(); }
TEST_F(MapLook1080, MapViewAndTeleportMenu) { Run(); }

}  // namespace
}  // namespace underdig
