/*
 * Lays out small dialogs, checks them with LayoutProblems and renders one off screen to look at
 * single pixels. The fixture builds objects into one scene through Rect and Text. A TextCache
 * without a renderer serves as the measure, so the layout check judges captions by the sizes real
 * text would take. The first test repeats layout, rendering and pixel checks for several window
 * sizes over the same scene, and the second makes a caption too long and expects it to be
 * reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/engine/render_list.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_layout.h"
#include "platform/input.h"
#include "platform/png_writer.h"
#include "platform/sdl/offscreen_renderer.h"
#include "platform/sdl/text_cache.h"
#include "scenes/art.h"

namespace underdig::sdl {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

// A dialog as the game's menus build it, on the windows a player may have:
// a framed panel with a title, a framed button with its caption and a HUD
// label in the top right corner. Set UNDERDIG_SHOT_DIR to keep the pictures.
class UiLookTest : public ::testing::Test {
 protected:
  // A root centre such as {640, 360} is the middle of a 1280 by 720 layout; a child's centre such
  // as {0, 110} is an offset from its parent.
  SceneObject* Rect(const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = scene.CreateObject(name, parent);
    auto* r = o->AddComponent<engine::UiRect>();
    r->center = center;
    r->size = size;
    return o;
  }
  engine::UiText* Text(SceneObject* o, const char* text, float size, Color color) {
    auto* t = o->AddComponent<engine::UiText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return t;
  }
  // The screen size set on Input is static and would outlast the fixture, so it is reset after
  // each test.
  void TearDown() override { Input::Reset(); }

  engine::Scene scene{"UiLook"};
};

TEST_F(UiLookTest, FramedDialogFitsAndStaysCrispOnEveryWindow) {
  const Art& art = Art::Shared();
  SceneObject* panel = Rect("maInfo", {640, 360}, {760, 420});
  auto* frame = panel->AddComponent<engine::UiImage>();
  frame->sprite = art.Get("spriteUiPanel");
  frame->border = Art::kUiFrameBorder;
  frame->framePixel = 4;
  Text(Rect("txTitle", {0, 110}, {700, 120}, panel), "Welcome to the mine!\nDrive with the arrow keys.", 32,
       Color{1, 0.95f, 0.8f, 1});
  SceneObject* button = Rect("btnOk", {0, -120}, {240, 80}, panel);
  auto* face = button->AddComponent<engine::UiImage>();
  face->sprite = art.Get("spriteUiButton");
  face->border = Art::kUiFrameBorder;
  face->framePixel = 4;
  face->color = Color{0.55f, 0.85f, 0.5f, 1};
  button->AddComponent<engine::UiButton>();
  Text(Rect("tx", {0, 0}, {240, 80}, button), "OK", 32, Color{0.1f, 0.08f, 0.06f, 1});
  SceneObject* coins = Rect("txCoins", {1180, 680}, {180, 48});
  // Anchored to the top right corner. In 1280 by 720 the label spans 1090 to 1270 across, 10 short
  // of the right edge.
  coins->GetComponent<engine::UiRect>()->anchor = {1, 1};
  Text(coins, "Coins 1200", 24, Color{1, 0.85f, 0.3f, 1});

  TextCache fonts(nullptr, "");
  const engine::TextMeasure measure = [&](const std::string& t, float px) {
    // The cache takes whole sizes, so a scaled font size is rounded first: 26.6 is measured as 27.
    const TextCache::Extent e = fonts.Measure(t, static_cast<int>(std::lround(px)));
    return Vec2{static_cast<float>(e.width), static_cast<float>(e.height)};
  };
  const char* dir = std::getenv("UNDERDIG_SHOT_DIR");
  for (auto [w, h] :
       {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{720, 1280}}) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    Input::SetScreenSize(w, h);
    EXPECT_TRUE(engine::LayoutProblems(scene, static_cast<float>(w), static_cast<float>(h), measure).empty())
        << at;
    OffscreenRenderer target(w, h);
    ASSERT_TRUE(target.Ok());
    // The target is new for each window, so the art pages must be uploaded again before it can
    // render.
    ASSERT_TRUE(target.UploadPages(art.Pages()));
    engine::RenderList list;
    list.Build(scene, w, h);
    list.clearColor = Color{0.3f, 0.5f, 0.8f, 1};
    const Image shot = target.Render(list);
    if (dir) PngWriter::Write(shot, std::string(dir) + "/ui-look-" + at + ".png");

    // The panel's outer corner pixels are cut away: the backdrop shows there,
    // and one frame pixel in the outline begins.
    const engine::Rect p =
        panel->GetComponent<engine::UiRect>()->ScreenRect(static_cast<float>(w), static_cast<float>(h));
    const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
    // The panel is the first object built with an image, so the first command is its frame. The
    // scale says how many screen pixels one art pixel of the frame covers.
    const int k = list.commands.front().borderScale;
    // Setting the low byte on both sides leaves it out of the comparison. The window's corner
    // stands for the backdrop, as the panel does not reach it.
    EXPECT_EQ(shot.At(px, py) | 0xffu, shot.At(0, 0) | 0xffu) << at;
    EXPECT_NE(shot.At(px + k, py) | 0xffu, shot.At(0, 0) | 0xffu) << at;
    // With a scale of 3, px to px + 2 show the backdrop and px + 3 is outline. A blurred or
    // unevenly scaled frame would break one of these checks.
    EXPECT_EQ(shot.At(px + k - 1, py) | 0xffu, shot.At(0, 0) | 0xffu) << at;  // a whole art pixel
  }
}

// The measure sees what the eye sees: a caption too long for its button.
TEST_F(UiLookTest, ACaptionTooLongForItsButtonIsFound) {
  SceneObject* button = Rect("btnBuy", {640, 360}, {200, 60});
  button->AddComponent<engine::UiButton>();
  engine::UiText* caption = Text(Rect("tx", {0, 0}, {200, 60}, button), "Buy", 26, Color{0, 0, 0, 1});
  TextCache fonts(nullptr, "");
  const engine::TextMeasure measure = [&](const std::string& t, float px) {
    const TextCache::Extent e = fonts.Measure(t, static_cast<int>(std::lround(px)));
    return Vec2{static_cast<float>(e.width), static_cast<float>(e.height)};
  };
  // The short caption passes first, so the single problem found later can only come from the
  // changed text.
  EXPECT_TRUE(engine::LayoutProblems(scene, 1280, 720, measure).empty());
  caption->text = "Buy the biggest drill in the shop";
  const auto problems = engine::LayoutProblems(scene, 1280, 720, measure);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("btnBuy/tx text"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace underdig::sdl
