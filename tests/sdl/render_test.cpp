#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/render_list.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_rect.h"
#include "platform/engine/ui_text.h"
#include "platform/input.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/nine_slice.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/text_cache.h"
#include "scenes/art.h"

namespace underdig::sdl {
namespace {

using engine::Color;
using engine::Image;
using engine::Sprite;

constexpr int kW = 320, kH = 180;  // a quarter of the reference screen: UI scale 0.25
constexpr std::uint32_t kWhite = 0xffffffffu;

std::uint32_t Rgb(std::uint32_t px) { return px | 0xffu; }  // the target's alpha is not ours to check

// One atlas page: solid red, green, blue and white squares, a 2x2 checker and
// an 8x8 frame with a 2-pixel border: red corners, green top and bottom
// edges, blue left and right edges, a white middle.
struct Atlas {
  Image page{80, 16, 0};
  Sprite red, green, blue, white, checker, frame;
  Atlas() {
    const std::uint32_t fills[] = {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, kWhite};
    Sprite* sprites[] = {&red, &green, &blue, &white};
    for (int i = 0; i < 4; ++i) {
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) page.At(i * 16 + x, y) = fills[i];
      *sprites[i] = Sprite{"s" + std::to_string(i), 0, i * 16, 0, 16, 16};
    }
    page.At(64, 0) = kWhite;  // top left white, bottom right white, the others black
    page.At(65, 0) = 0x000000ffu;
    page.At(64, 1) = 0x000000ffu;
    page.At(65, 1) = kWhite;
    checker = Sprite{"checker", 0, 64, 0, 2, 2, 2.0f};  // two pixels per world unit: one texel is half a cell
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) page.At(68 + x, y) = FrameColour(x, y, 8, 8);
    frame = Sprite{"frame", 0, 68, 0, 8, 8};
  }
  // The colour of pixel (x, y) of a w x h picture framed like `frame`, 2 wide.
  static std::uint32_t FrameColour(int x, int y, int w, int h, int b = 2) {
    const bool edgeX = x < b || x >= w - b, edgeY = y < b || y >= h - b;
    if (edgeX && edgeY) return 0xff0000ffu;
    if (edgeY) return 0x00ff00ffu;
    if (edgeX) return 0x0000ffffu;
    return kWhite;
  }
};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Input::SetScreenSize(kW, kH);
    ASSERT_TRUE(target.Ok());
    ASSERT_TRUE(target.UploadPages({atlas.page}));
    camObj = scene.CreateObject("Main Camera");
    cam = camObj->AddComponent<engine::Camera>();
    cam->orthographicSize = 5;  // 180 px / 10 units: 18 px per world unit
    cam->background = Color{0, 0, 0, 1};
  }
  void TearDown() override { Input::Reset(); }

  engine::SpriteRenderer* AddSprite(const Sprite& s, float x, float y, const char* layer, int order = 0) {
    auto* o = scene.CreateObject(s.name);
    o->localPosition = {x, y, 0};
    auto* sr = o->AddComponent<engine::SpriteRenderer>();
    sr->sprite = &s;
    sr->sortingLayerName = layer;
    sr->sortingOrder = order;
    return sr;
  }
  // World point to the top-left pixel grid of the picture.
  static std::uint32_t At(const Image& img, float wx, float wy) {
    return Rgb(img.At(static_cast<int>(kW / 2 + wx * 18), static_cast<int>(kH / 2 - wy * 18)));
  }
  Image Draw() {
    engine::RenderList list;
    list.Build(scene, kW, kH);
    return target.Render(list);
  }

  Atlas atlas;
  OffscreenRenderer target{kW, kH};
  engine::Scene scene{"RenderTest"};
  engine::SceneObject* camObj = nullptr;
  engine::Camera* cam = nullptr;
};

TEST_F(RenderTest, SpritesLandWhereTheCameraSeesThemInLayerOrder) {
  // Created front to back on purpose: the layer decides, not creation order.
  AddSprite(atlas.green, 0.5f, 0, "CellFr");
  AddSprite(atlas.red, 0, 0, "CellBg");
  AddSprite(atlas.blue, 3, 2, "Robot");
  // Same layer: the higher order is nearer.
  AddSprite(atlas.white, -3, -2, "Effects", 5);
  AddSprite(atlas.red, -3.5f, -2, "Effects", 1);
  const Image img = Draw();

  EXPECT_EQ(At(img, -0.3f, 0), 0xff0000ffu);  // red only
  EXPECT_EQ(At(img, 0.2f, 0), 0x00ff00ffu);   // both: the front layer wins
  EXPECT_EQ(At(img, 0.8f, 0), 0x00ff00ffu);
  EXPECT_EQ(At(img, 1.2f, 0), 0x000000ffu);  // past the green cell: background
  // The blue cell is one unit square around (3, 2): 18x18 pixels from (205, 45).
  EXPECT_EQ(Rgb(img.At(205, 45)), 0x0000ffffu);
  EXPECT_EQ(Rgb(img.At(222, 62)), 0x0000ffffu);
  EXPECT_EQ(Rgb(img.At(204, 45)), 0x000000ffu);
  EXPECT_EQ(Rgb(img.At(223, 62)), 0x000000ffu);
  EXPECT_EQ(Rgb(img.At(205, 44)), 0x000000ffu);
  EXPECT_EQ(At(img, -3.2f, -2), kWhite);
  EXPECT_EQ(At(img, -3.8f, -2), 0xff0000ffu);

  // Moving the camera moves the world the other way.
  camObj->localPosition = {3, 2, -10};
  const Image moved = Draw();
  EXPECT_EQ(Rgb(moved.At(kW / 2, kH / 2)), 0x0000ffffu);
}

TEST_F(RenderTest, TintsFlipsAndScalesWithoutSmoothing) {
  cam->background = Color{0.2f, 0.4f, 0.6f, 1};
  AddSprite(atlas.white, -2, 0, "Default")->color = Color{1, 0.5f, 0, 1};
  AddSprite(atlas.checker, 2, 0, "Default");
  auto* mirrored = AddSprite(atlas.checker, 2, -3, "Default");
  mirrored->flipX = true;
  // An opaque picture faded to half over another still blends.
  AddSprite(atlas.red, -2, -3, "Default");
  AddSprite(atlas.white, -2, -3, "Robot")->color = Color{1, 1, 1, 0.5f};
  const Image img = Draw();

  const std::uint32_t faded = At(img, -2, -3);
  EXPECT_EQ(faded >> 24, 0xffu);
  EXPECT_NEAR(static_cast<int>((faded >> 16) & 0xff), 128, 2);
  EXPECT_NEAR(static_cast<int>((faded >> 8) & 0xff), 128, 2);

  const std::uint32_t tinted = At(img, -2, 0);
  EXPECT_EQ(tinted >> 24, 0xffu);
  EXPECT_NEAR(static_cast<int>((tinted >> 16) & 0xff), 128, 2);
  EXPECT_EQ((tinted >> 8) & 0xff, 0u);
  EXPECT_NEAR(static_cast<int>(img.At(5, 5) >> 24), 51, 1);  // clear colour
  EXPECT_NEAR(static_cast<int>((img.At(5, 5) >> 8) & 0xff), 153, 1);

  // 2x2 texels over 18x18 pixels: 9 pixels each, hard edges, nothing between.
  const int left = kW / 2 + 2 * 18 - 9, top = kH / 2 - 9;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 18; ++x) {
      const bool white = (x < 9) == (y < 9);
      ASSERT_EQ(Rgb(img.At(left + x, top + y)), white ? kWhite : 0x000000ffu) << x << "," << y;
    }
  const int mtop = kH / 2 + 3 * 18 - 9;
  EXPECT_EQ(Rgb(img.At(left + 2, mtop + 2)), 0x000000ffu);  // mirrored: top left now black
  EXPECT_EQ(Rgb(img.At(left + 15, mtop + 2)), kWhite);
}

TEST_F(RenderTest, InterfaceDrawsOverTheWorldAtItsScaledPlace) {
  AddSprite(atlas.white, 0, 0, "Selection");
  // A panel at the reference screen's centre, 200x200 reference pixels: 50x50 here.
  auto* panel = scene.CreateObject("panel");
  auto* rect = panel->AddComponent<engine::UiRect>();
  rect->center = {640, 360};
  rect->size = {200, 200};
  panel->AddComponent<engine::UiImage>()->color = Color{0, 0, 1, 1};
  // A label in the lower left corner.
  auto* label = scene.CreateObject("label");
  auto* lrect = label->AddComponent<engine::UiRect>();
  lrect->center = {200, 80};
  lrect->size = {400, 120};
  auto* text = label->AddComponent<engine::UiText>();
  text->text = "MMMM";
  text->fontSize = 100;  // 25 px on this screen
  text->color = Color{1, 1, 0, 1};
  const Image img = Draw();

  EXPECT_EQ(Rgb(img.At(kW / 2, kH / 2)), 0x0000ffffu);  // over the white world cell
  EXPECT_EQ(Rgb(img.At(kW / 2 - 24, kH / 2 - 24)), 0x0000ffffu);
  EXPECT_EQ(Rgb(img.At(kW / 2 - 26, kH / 2)), 0x000000ffu);
  // The label covers x 0..100, y 145..175 (top-left pixels); the text is
  // yellow, centred in it, and nothing yellow lies elsewhere.
  int inside = 0, outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t p = img.At(x, y);
      const bool yellow = (p >> 24) > 200 && ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 60;
      if (!yellow) continue;
      (x < 100 && y >= 145 && y < 175 ? inside : outside)++;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// A framed picture keeps its frame's pixels square and whole at any size:
// corners of border x scale pixels, edges stretched along, the middle filled.
TEST_F(RenderTest, FramedImagesKeepTheirCornersAtEverySize) {
  // The cut alone, for sizes around and below twice the corner.
  struct Case {
    int w, h, scale;
    int cornerW, cornerH;  // what a corner takes
  };
  const Case cases[] = {
      {100, 60, 3, 6, 6}, {12, 12, 3, 6, 6}, {13, 40, 1, 2, 2}, {9, 5, 3, 4, 2}, {1, 1, 2, 0, 0}};
  for (const Case& c : cases) {
    const std::vector<SlicePiece> pieces = NineSlice({68, 0, 8, 8}, {10, 20, c.w, c.h}, 2, c.scale);
    long area = 0;
    for (const SlicePiece& p : pieces) {
      area += static_cast<long>(p.dst.w) * p.dst.h;
      EXPECT_GE(p.dst.x, 10);
      EXPECT_LE(p.dst.x + p.dst.w, 10 + c.w);
      EXPECT_GE(p.dst.y, 20);
      EXPECT_LE(p.dst.y + p.dst.h, 20 + c.h);
    }
    EXPECT_EQ(area, static_cast<long>(c.w) * c.h) << c.w << "x" << c.h;  // tiles dst, no overlaps
    ASSERT_FALSE(pieces.empty());
    if (c.cornerW == 0) continue;
    EXPECT_EQ(pieces.front().src, (PixelRect{68, 0, 2, 2})) << c.w << "x" << c.h;
    EXPECT_EQ(pieces.front().dst, (PixelRect{10, 20, c.cornerW, c.cornerH})) << c.w << "x" << c.h;
    EXPECT_EQ(pieces.back().dst,
              (PixelRect{10 + c.w - c.cornerW, 20 + c.h - c.cornerH, c.cornerW, c.cornerH}));
  }

  // Drawn: a 400 x 240 reference panel is 100 x 60 pixels from (110, 60) here.
  auto* panel = scene.CreateObject("panel");
  auto* rect = panel->AddComponent<engine::UiRect>();
  rect->center = {640, 360};
  auto* img = panel->AddComponent<engine::UiImage>();
  img->sprite = &atlas.frame;
  img->border = 2;
  img->pixelScale = 3;
  for (auto [rw, rh] : {std::pair{400, 240}, std::pair{96, 48}, std::pair{1000, 40}}) {
    rect->size = {static_cast<float>(rw), static_cast<float>(rh)};
    const int w = rw / 4, h = rh / 4, left = kW / 2 - w / 2, top = kH / 2 - h / 2;
    const Image shot = Draw();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(Rgb(shot.At(left + x, top + y)), Atlas::FrameColour(x, y, w, h, 6))
            << rw << " " << x << "," << y;
    EXPECT_EQ(Rgb(shot.At(left - 1, top)), 0x000000ffu);
    EXPECT_EQ(Rgb(shot.At(left + w, top + h - 1)), 0x000000ffu);
  }
  // Tinted by the image's colour.
  rect->size = {400, 240};
  img->color = Color{1, 1, 0, 1};
  EXPECT_EQ(Rgb(Draw().At(kW / 2, kH / 2)), 0xffff00ffu);

  // Left to the layout, the frame grows in whole steps with the layout scale.
  img->pixelScale = 0;
  for (auto [w, h, want] : {std::tuple{320, 180, 1}, std::tuple{1280, 720, 1}, std::tuple{1920, 1080, 1},
                            std::tuple{2560, 1440, 2}, std::tuple{3840, 2160, 3}, std::tuple{720, 1280, 1}}) {
    engine::RenderList list;
    list.Build(scene, w, h);
    ASSERT_FALSE(list.commands.empty());
    EXPECT_EQ(list.commands.back().border, 2);
    EXPECT_EQ(list.commands.back().borderScale, want) << w << "x" << h;
  }
  // An art pixel standing for 4 reference pixels: 4 screen pixels at the reference size.
  img->framePixel = 4;
  for (auto [w, h, want] : {std::tuple{1280, 720, 4}, std::tuple{1920, 1080, 6}, std::tuple{800, 600, 3},
                            std::tuple{720, 1280, 3}, std::tuple{100, 60, 1}}) {
    engine::RenderList list;
    list.Build(scene, w, h);
    ASSERT_FALSE(list.commands.empty());
    EXPECT_EQ(list.commands.back().borderScale, want) << w << "x" << h;
  }
}

}  // namespace
}  // namespace underdig::sdl

namespace underdig::sdl {
namespace {

// Texts sit in their rectangle by alignment and are centred vertically.
// Copying opaque pictures without blending and leaving out the layers an
// opaque picture hides give the very pixels of blending and drawing it all:
// the game's own atlas, tints, flips, a faded picture and opaque fronts over
// ground, cracks and items, at the art's own size and scaled.
TEST(RenderShortcutsTest, OpaqueCopiesAndHiddenLayersChangeNoPixel) {
  const Art& art = Art::Shared();
  const Art::BandLooks& band = art.Bands()[1];
  for (const int height : {160, 171}) {  // 16 px per cell, then a scaled size
    SCOPED_TRACE(height);
    const int width = height * 16 / 9;
    Input::SetScreenSize(width, height);
    engine::Scene scene("Shortcuts");
    auto* cam = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    cam->orthographicSize = 5;
    cam->gameObject->localPosition = {0.37f, -0.21f, -10};
    int n = 0;
    auto add = [&](const Sprite* s, int x, int y, const char* layer) {
      auto* o = scene.CreateObject("c");
      o->localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
      auto* sr = o->AddComponent<engine::SpriteRenderer>();
      sr->sprite = s;
      sr->sortingLayerName = layer;
      sr->flipX = n % 5 == 0;
      if (n % 7 == 0) sr->color = Color{1.0f, 0.8f, 0.6f, 1};
      if (n % 11 == 0) sr->color = Color{1, 1, 1, 0.5f};
      ++n;
    };
    for (int y = -6; y <= 6; ++y)
      for (int x = -10; x <= 10; ++x) {
        const int k = (x + 10) * 13 + (y + 6);
        add(k % 3 ? band.soil[k % band.soil.size()] : band.tunnel[k % band.tunnel.size()], x, y, "CellBg");
        if (k % 4 == 0) add(art.Cracks()[k % 4], x, y, "CellEnv");
        if (k % 6 == 1) add(art.SubItems()[k % art.SubItems().size()], x, y, "CellFr");
        if (k % 5 == 2) add(band.stone[0], x, y, "CellFr");  // an opaque front over all of it
      }
    engine::RenderList list;
    list.Build(scene, width, height);
    OffscreenRenderer target(width, height);
    ASSERT_TRUE(target.UploadPages(art.Pages()));
    target.Painter().SetOptions({false, false});
    const Image plain = target.Render(list);
    ASSERT_EQ(target.Painter().LastHidden(), 0u);
    target.Painter().SetOptions({true, true});
    const Image quick = target.Render(list);
    EXPECT_GT(target.Painter().LastHidden(), 40u);
    ASSERT_EQ(plain.pixels.size(), quick.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < plain.pixels.size(); ++i)
      differing += Rgb(plain.pixels[i]) != Rgb(quick.pixels[i]);
    EXPECT_EQ(differing, 0u);
  }
  Input::Reset();
}

TEST(RenderTextTest, AlignsInsideTheRectangle) {
  OffscreenRenderer target(kW, kH);
  ASSERT_TRUE(target.Ok());
  // The left edge, the middle or the right edge of the ink, by alignment.
  struct Case {
    int align;
    double want;
  };
  const Case cases[] = {{-1, 42}, {0, 160}, {1, 277}};
  for (const Case& c : cases) {
    engine::RenderList list;
    list.screenWidth = kW;
    list.screenHeight = kH;
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Text;
    cmd.dst = {40, 60, 240, 60};
    cmd.text = "Ab";
    cmd.fontSize = 30;
    cmd.align = c.align;
    cmd.ui = true;
    list.commands.push_back(cmd);
    const Image img = target.Render(list);
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((img.At(x, y) >> 24) > 128) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    ASSERT_GE(maxX, 0) << c.align;
    EXPECT_GE(minX, 40) << c.align;
    EXPECT_LT(maxX, 280) << c.align;
    EXPECT_NEAR((minY + maxY) / 2.0, 90, 6) << c.align;
    const double measured = c.align < 0 ? minX : c.align > 0 ? maxX : (minX + maxX) / 2.0;
    EXPECT_NEAR(measured, c.want, 4) << c.align;
  }
}

}  // namespace
}  // namespace underdig::sdl

namespace underdig::sdl {
namespace {

// The pixel font's dots land on whole pixels: every pixel is either the
// background or the text's colour, and the picture at twice the design size
// is the one at the design size with every dot doubled.
TEST(RenderTextTest, PixelFontIsDrawnWithoutSmoothingAtWholeMultiples) {
  OffscreenRenderer target(kW, kH);
  ASSERT_TRUE(target.Ok());
  const TextCache::Font* font = target.Texts().ActiveFont();
  ASSERT_NE(font, nullptr);
  if (font->designSize == 0) GTEST_SKIP() << "pixel font missing, drawn with " << font->path;
  EXPECT_EQ(target.Texts().DrawnSize(10), 16);
  EXPECT_EQ(target.Texts().DrawnSize(31), 16);
  EXPECT_EQ(target.Texts().DrawnSize(32), 32);
  EXPECT_EQ(target.Texts().DrawnSize(47), 32);

  // Ink of "Ag" drawn at size, as a grid of booleans cropped to its box.
  auto ink = [&](float size, std::uint32_t rgba, int* strays) {
    engine::RenderList list;
    list.screenWidth = kW;
    list.screenHeight = kH;
    list.clearColor = Color{0, 0, 0, 1};
    engine::DrawCommand cmd;
    cmd.kind = engine::DrawCommand::Kind::Text;
    cmd.dst = {0, 0, kW, kH};
    cmd.text = "Ag";
    cmd.fontSize = size;
    cmd.color = Color{((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f,
                      ((rgba >> 8) & 0xff) / 255.0f, 1};
    cmd.ui = true;
    list.commands.push_back(cmd);
    const Image img = target.Render(list);
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    *strays = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t p = Rgb(img.At(x, y));
        if (p == 0x000000ffu) continue;
        if (p != Rgb(rgba)) ++*strays;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    std::vector<std::vector<bool>> grid;
    for (int y = minY; y <= maxY; ++y) {
      grid.emplace_back();
      for (int x = minX; x <= maxX; ++x) grid.back().push_back(Rgb(img.At(x, y)) != 0x000000ffu);
    }
    return grid;
  };
  int strays = 0;
  const auto small = ink(16, 0xffd040ffu, &strays);
  ASSERT_FALSE(small.empty());
  EXPECT_EQ(strays, 0) << "smoothed edge pixels at 16 px";
  // One dot, one pixel: the font's one-dot strokes are one pixel wide, not
  // smeared over two by a grid half a pixel off.
  int narrowest = kW;
  for (const auto& row : small)
    for (size_t x = 0, run = 0; x <= row.size(); ++x) {
      if (x < row.size() && row[x]) {
        ++run;
      } else {
        if (run > 0) narrowest = std::min(narrowest, static_cast<int>(run));
        run = 0;
      }
    }
  EXPECT_EQ(narrowest, 1);
  EXPECT_EQ(ink(31, 0xffd040ffu, &strays), small);  // not a scaled-up blur: the 16 px picture
  const auto big = ink(32, 0xffd040ffu, &strays);
  EXPECT_EQ(strays, 0) << "smoothed edge pixels at 32 px";
  ASSERT_EQ(big.size(), small.size() * 2);
  for (size_t y = 0; y < big.size(); ++y) {
    ASSERT_EQ(big[y].size(), small[0].size() * 2);
    for (size_t x = 0; x < big[y].size(); ++x) ASSERT_EQ(big[y][x], small[y / 2][x / 2]) << x << "," << y;
  }
}

}  // namespace
}  // namespace underdig::sdl
