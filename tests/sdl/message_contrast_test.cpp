#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/render_list.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_text.h"
#include "platform/png_writer.h"
#include "platform/sdl/offscreen_renderer.h"
#include "scenes/art.h"
#include "scenes/offline_ads.h"
#include "scenes/play_fixture.h"
#include "ui/menu_mngr.h"

namespace underdig {
namespace {

// Relative luminance of a 0xRRGGBBAA pixel (sRGB).
double Luminance(std::uint32_t px) {
  auto lin = [](std::uint32_t c) {
    const double v = static_cast<double>(c & 0xffu) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(px >> 24) + 0.7152 * lin(px >> 16) + 0.0722 * lin(px >> 8);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text the game lays on the world, drawn where a player meets it, and
// the contrast of its glyphs against the pixels right next to them: the eye
// reads a glyph by its edge, so what lies just outside the ink decides.
// Set UNDERDIG_SHOT_DIR to keep the pictures.
class MessageContrastTest : public PlayTest {
 protected:
  MessageContrastTest() : target_(1280, 720) {}

  // The contrast that all but the worst 5 % of a text's edge pixels reach;
  // 0 when the text drew nothing.
  double EdgeContrast(const engine::RenderList& list, const void* source, const std::string& shot) {
    engine::RenderList without = list;
    std::erase_if(without.commands, [&](const engine::DrawCommand& c) { return c.source == source; });
    const engine::Image with = target_.Render(list);
    const engine::Image bare = target_.Render(without);
    if (const char* dir = std::getenv("UNDERDIG_SHOT_DIR"))
      PngWriter::Write(with, std::string(dir) + "/contrast-" + shot + ".png");
    std::uint32_t ink = 0;
    for (const engine::DrawCommand& c : list.commands)
      if (c.source == source) ink = c.color.Rgba() | 0xffu;
    auto isInk = [&](int x, int y) {
      return (with.At(x, y) | 0xffu) == ink && (bare.At(x, y) | 0xffu) != ink;
    };
    std::vector<double> edges;
    for (int y = 1; y + 1 < with.height; ++y)
      for (int x = 1; x + 1 < with.width; ++x) {
        if (!isInk(x, y)) continue;
        const int near[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : near)
          if (!isInk(n[0], n[1])) edges.push_back(Contrast(ink, with.At(n[0], n[1])));
      }
    if (edges.empty()) return 0;
    std::sort(edges.begin(), edges.end());
    return edges[edges.size() / 20];
  }

  sdl::OffscreenRenderer target_;
};

TEST_F(MessageContrastTest, EveryMessageAndCountReadsOnEveryBackground) {
  ASSERT_TRUE(target_.Ok());
  ASSERT_TRUE(target_.UploadPages(Art::Shared().Pages()));
  // The messages of play, from the shortest to the longest.
  const char* messages[] = {"Low Fuel",
                            "Need money? Visit Bank",
                            "Activate drill to start mining",
                            "Don't forget to save game frequently",
                            ParcelMngr::kFallingRocksWarning,
                            Roby::kFreeTransport,
                            "+1 Gold Key,+1 Teleport Stone"};
  struct Place {
    const char* name;
    float x, y;  ///< the robot's world position; y above 0 is the surface
  } places[] = {{"home", 8.5f, 0}, {"store", -4, 0}, {"gas", -9, 0}, {"shaft", 0, -6}, {"deep", 3, -60}};
  us().AddBomb(2);
  us().iTeleportStoneCount = 3;
  for (const Place& at : places) {
    if (at.y < 0) {
      RestAt(static_cast<int>(at.x), static_cast<int>(at.y));
    } else {
      roby().gameObject->localPosition = {at.x, roby().fGroundY, 0};
      roby().ChangeRobyState(States::Ground);
    }
    host.StepSeconds(1.5f);  // the camera has caught up
    for (const char* m : messages) {
      MenuMngr::ins->ShowShortInformation(m, 5);
      host.StepSeconds(0.1f);
      engine::RenderList list;
      list.Build(*engine::SceneManager::Current(), 1280, 720);
      EXPECT_GE(EdgeContrast(list, MenuMngr::ins->txShortInformation, at.name), 4.5)
          << "\"" << m << "\" at " << at.name;
    }
    // The counts on the robot's buttons sit on the world too.
    engine::RenderList list;
    list.Build(*engine::SceneManager::Current(), 1280, 720);
    for (const engine::UiText* t : {roby().txBombCount, roby().txTeleportReq}) {
      ASSERT_FALSE(t->text.empty());
      EXPECT_GE(EdgeContrast(list, t, std::string(at.name) + "-" + t->gameObject->name), 4.5)
          << t->gameObject->name << " at " << at.name;
    }
  }
}

// The video stand-in hides the dialog that asked for it: where the bank's
// title stood, only the stand-in's own colour is seen.
TEST_F(MessageContrastTest, TheVideoStandInHidesTheBankBehindIt) {
  ASSERT_TRUE(target_.Ok());
  ASSERT_TRUE(target_.UploadPages(Art::Shared().Pages()));
  ads.outcome = OfflineAds::Outcome::Play;
  roby().gameObject->localPosition.x = 4;  // at the bank
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnAction"));
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.ClickButton("btnBankOk"));
  host.StepSeconds(0.2f);
  ASSERT_TRUE(host.IsShown("adVideo"));
  engine::RenderList list;
  list.Build(*engine::SceneManager::Current(), 1280, 720);
  const engine::Image shot = target_.Render(list);
  std::uint32_t backdrop = 0;
  for (const engine::DrawCommand& c : list.commands)
    if (c.kind == engine::DrawCommand::Kind::Fill && c.dst.w >= 1280) backdrop = c.color.Rgba() | 0xffu;
  ASSERT_NE(backdrop, 0u);
  // The bank's title line and the frame of its panel, clear of the stand-in's texts.
  for (auto [x, y] : {std::pair{640, 240}, std::pair{400, 240}, std::pair{310, 360}, std::pair{970, 500}})
    EXPECT_EQ(shot.At(x, y) | 0xffu, backdrop) << x << "," << y;
}

}  // namespace
}  // namespace underdig
