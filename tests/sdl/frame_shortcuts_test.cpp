#include <gtest/gtest.h>

#include <string>

#include "platform/engine/render_list.h"
#include "platform/engine/scene_manager.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/scaled_sprite_cache.h"
#include "scenes/art.h"
#include "scenes/play_fixture.h"
#include "ui/menu_mngr.h"

namespace underdig {
namespace {

std::uint32_t Rgb(std::uint32_t px) { return px & 0xffffff00u; }

// The real game's frames on the software renderer: the surface with the sky
// (a picture far bigger than the window, mostly beyond it), the store menu
// over it, the map view and a tunnel below. Every shortcut of the painter,
// alone and all together, gives the very pixels of drawing without any.
class FrameShortcutsTest : public PlayTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  FrameShortcutsTest() : PlayTest(GetParam().first, GetParam().second) {}

  // Whether the frame holds a picture too big to keep scaled whole.
  void ExpectSamePixels(const std::string& name, bool withBigPicture) {
    const int w = GetParam().first, h = GetParam().second;
    engine::RenderList list;
    list.Build(*engine::SceneManager::Current(), w, h);
    bool big = false;
    for (const engine::DrawCommand& c : list.commands)
      big = big || c.dst.w > sdl::ScaledSpriteCache::kMaxSide || c.dst.h > sdl::ScaledSpriteCache::kMaxSide;
    EXPECT_EQ(big, withBigPicture) << name;
    sdl::OffscreenRenderer target(w, h);
    ASSERT_TRUE(target.UploadPages(Art::Shared().Pages()));
    using Options = sdl::FramePainter::Options;
    target.Painter().SetOptions(Options{false, false, false, false});
    const Image plain = target.Render(list);
    const Options each[] = {{true, false, false, false},
                            {false, true, false, false},
                            {false, false, true, false},
                            {false, false, false, true},
                            {}};
    for (const Options& o : each) {
      SCOPED_TRACE(name + " copyOpaque " + std::to_string(o.copyOpaque) + " skipHidden " +
                   std::to_string(o.skipHidden) + " partOfBig " + std::to_string(o.partOfBig) + " bands " +
                   std::to_string(o.bands));
      target.Painter().SetOptions(o);
      for (int frame = 0; frame < 2; ++frame) {  // made, then from the cache
        const Image quick = target.Render(list);
        ASSERT_EQ(plain.pixels.size(), quick.pixels.size());
        size_t differing = 0;
        for (size_t i = 0; i < plain.pixels.size(); ++i)
          differing += Rgb(plain.pixels[i]) != Rgb(quick.pixels[i]);
        EXPECT_EQ(differing, 0u) << "frame " << frame;
      }
    }
  }
};

TEST_P(FrameShortcutsTest, TheGamesFramesKeepEveryPixel) {
  host.SetAxes(1, 0);
  host.StepSeconds(0.4f);
  host.SetAxes(0, 0);
  ExpectSamePixels("surface", true);
  MenuMngr::ins->ShowStoreMenu();
  host.StepSeconds(1.0f);
  ExpectSamePixels("store", true);
  MenuMngr::ins->HideCargoMenu();
  host.StepSeconds(1.0f);
  for (int x = -6; x <= 6; ++x) Put(x, -14, Types::Dirt_Bg);
  RestAt(0, -14);
  host.StepSeconds(0.5f);
  ExpectSamePixels("tunnel", false);
  ASSERT_TRUE(host.ClickButton("btnMap"));
  host.StepSeconds(0.5f);
  ExpectSamePixels("map", false);
}

INSTANTIATE_TEST_SUITE_P(Windows, FrameShortcutsTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1366, 768}));

}  // namespace
}  // namespace underdig
