#include "platform/engine/render_list.h"

#include <cmath>

#include "engine_fixture.h"
#include "platform/engine/camera.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/log.h"

namespace underdig::engine {
namespace {

class RenderListTest : public EngineTest {
 protected:
  RenderListTest() {
    cam = scene().CreateObject("cam")->AddComponent<Camera>();
    cell.w = cell.h = 16;  // one world unit
  }
  SpriteRenderer* AddSprite(const char* layer, int order, Vec3 pos, SceneObject* parent = nullptr) {
    SceneObject* o = scene().CreateObject("s", parent);
    o->localPosition = pos;
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = &cell;
    sr->sortingLayerName = layer;
    sr->sortingOrder = order;
    return sr;
  }
  std::vector<const void*> Sources() {
    std::vector<const void*> out;
    for (const auto& c : host.Frame().commands) out.push_back(c.source);
    return out;
  }

  Camera* cam;
  Sprite cell;
};

TEST_F(RenderListTest, WorldSpritesSortByLayerThenOrderThenDepthThenCreation) {
  auto* robot = AddSprite("Robot", 0, {});
  auto* front = AddSprite("CellFr", 5, {});
  auto* back = AddSprite("CellFr", -5, {});
  auto* sky = AddSprite("Sky", 100, {});
  auto* farther = AddSprite("CellBg", 0, {0, 0, 1});
  auto* nearer = AddSprite("CellBg", 0, {0, 0, 0});
  auto* tieFirst = AddSprite("Selection", 0, {});
  auto* tieSecond = AddSprite("Selection", 0, {});
  auto* def = AddSprite("Default", 0, {});
  host.Step();
  EXPECT_EQ(Sources(),
            (std::vector<const void*>{def, sky, farther, nearer, back, front, robot, tieFirst, tieSecond}));
}

TEST_F(RenderListTest, UnknownLayerWarnsOnceAndSortsAsDefault) {
  std::vector<std::string> lines;
  Log::SetSink([&lines](Log::Level, std::string_view line) { lines.emplace_back(line); });
  auto* sky = AddSprite("Sky", 0, {});
  auto* odd = AddSprite("Clouds", 0, {});
  host.StepFrames(3);
  Log::SetSink({});
  EXPECT_EQ(Sources(), (std::vector<const void*>{odd, sky}));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Clouds") != l.npos; }),
            1);
}

TEST_F(RenderListTest, SpritesLandOnScreenThroughTheCamera) {
  // 720 px show 10 units: 72 px per unit; the camera looks at (2, 1).
  cam->gameObject->localPosition = {2, 1, -10};
  auto* centred = AddSprite("Default", 0, {2, 1, 0});
  SceneObject* mirror = scene().CreateObject("mirror");
  mirror->localPosition = {3, 1, 0};
  mirror->localScale = {-2, 1};
  Sprite corner = cell;
  corner.pivotX = 0;
  corner.pivotY = 0;
  auto* flipped = AddSprite("Default", 1, {}, mirror);
  flipped->sprite = &corner;
  auto* offscreen = AddSprite("Default", 2, {20, 1, 0});
  host.Step();

  const auto& cmds = host.Frame().commands;
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].source, centred);
  EXPECT_FLOAT_EQ(cmds[0].dst.x, 604);
  EXPECT_FLOAT_EQ(cmds[0].dst.y, 324);
  EXPECT_FLOAT_EQ(cmds[0].dst.w, 72);
  EXPECT_FALSE(cmds[0].flipX);
  // Mirrored twice as wide: the pivot at the left edge becomes the right edge.
  EXPECT_EQ(cmds[1].source, flipped);
  EXPECT_FLOAT_EQ(cmds[1].dst.x, 640 + 72 - 144);
  EXPECT_FLOAT_EQ(cmds[1].dst.y, 360 - 72);
  EXPECT_FLOAT_EQ(cmds[1].dst.w, 144);
  EXPECT_TRUE(cmds[1].flipX);
  EXPECT_NE(cmds[1].source, offscreen);
}

TEST_F(RenderListTest, CameraConvertsBetweenScreenAndWorld) {
  cam->gameObject->localPosition = {10, -4, -10};
  cam->orthographicSize = 6;
  // 60 px per unit at 720 high, 90 at 1080 high.
  struct Case {
    float w, h;
    Vec2 screen, world;
  };
  const Case cases[] = {
      {1280, 720, {640, 360}, {10, -4}},
      {1280, 720, {0, 0}, {10 - 640.0f / 60, -10}},
      {1920, 1080, {1920, 1080}, {10 + 960.0f / 90, 2}},
      {2560, 1080, {1280, 540}, {10, -4}},
  };
  for (const Case& c : cases) {
    const Vec2 world = cam->ScreenToWorld(c.screen, c.w, c.h);
    EXPECT_NEAR(world.x, c.world.x, 1e-4) << c.w << " " << c.screen.x;
    EXPECT_NEAR(world.y, c.world.y, 1e-4) << c.w << " " << c.screen.y;
    const Vec2 back = cam->WorldToScreen(c.world, c.w, c.h);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3);
  }
  Input::SetScreenSize(1920, 1080);
  EXPECT_NEAR(cam->ScreenToWorld({1920, 1080}).x, 10 + 960.0f / 90, 1e-4);
}

TEST_F(RenderListTest, PixelExactCameraSnapsToWholeScreenPixelsPerPicturePixel) {
  // Asked zoom against the screen pixels each 16-pixel-per-unit picture pixel gets.
  struct Case {
    float h, ortho, perArtPixel;
  };
  const Case cases[] = {
      {720, 5, 4},       // 4.5 asked: a tie takes the smaller scale, showing at least ten cells
      {1080, 5, 7},      // 6.75
      {720, 2, 11},      // 11.25
      {1080, 2, 17},     // 16.875
      {768, 5, 5},       // 4.8
      {720, 50, 1},      // far out: never below one pixel
      {2160, 4.5f, 15},  // exact fit stays
  };
  cam->artPixelsPerUnit = 16;
  for (const Case& c : cases) {
    cam->orthographicSize = c.ortho;
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(c.h), 16 * c.perArtPixel) << c.h << " " << c.ortho;
    EXPECT_FLOAT_EQ(cam->DrawnOrthographicSize(c.h), c.h / (2 * 16 * c.perArtPixel));
    // Screen and world still convert through the same scale.
    const Vec2 back = cam->WorldToScreen(cam->ScreenToWorld({100, 50}, 1280, c.h), 1280, c.h);
    EXPECT_NEAR(back.x, 100, 1e-3);
  }
  cam->artPixelsPerUnit = 0;
  cam->orthographicSize = 5;
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(720), 72);
}

// A window narrower than the least aspect shows more height, never less width.
TEST_F(RenderListTest, ANarrowWindowWidensTheViewToTheLeastAspect) {
  cam->orthographicSize = 2;
  cam->minAspect = 16.0f / 9.0f;
  struct Case {
    float w, h, viewWidth;
  } cases[] = {
      {1280, 720, 64.0f / 9}, {2560, 1080, 2560.0f / 270}, {720, 1280, 64.0f / 9}, {800, 600, 64.0f / 9}};
  for (const Case& c : cases) {
    EXPECT_NEAR(c.w / cam->PixelsPerUnit(c.w, c.h), c.viewWidth, 1e-3) << c.w << "x" << c.h;
    EXPECT_GE(cam->DrawnOrthographicSize(c.w, c.h), 2.0f);
  }
  cam->minAspect = 0;
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(720, 1280), 320);
}

// A view bounded to eight units from its centre is drawn at the next
// whole-pixel scale that keeps within it, and only when it would show more.
TEST_F(RenderListTest, ABoundedViewTakesTheNextScaleThatKeepsWithinIt) {
  cam->artPixelsPerUnit = 16;
  cam->minAspect = 16.0f / 9.0f;
  cam->maxHalfExtent = 8;
  struct Case {
    float w, h, ortho, pixelsPerUnit;
  } cases[] = {
      {1280, 720, 5, 80},    // 64 would show 10 units to each side
      {720, 1280, 5, 80},    // 48 would show 13.3 up and down
      {1920, 1080, 5, 128},  // 112 would show 8.6; 120 is no whole-pixel scale
      {800, 600, 5, 64},     // 48 would show 8.3
      {1280, 720, 2, 176},   // well within: as asked
  };
  for (const Case& c : cases) {
    cam->orthographicSize = c.ortho;
    EXPECT_FLOAT_EQ(cam->PixelsPerUnit(c.w, c.h), c.pixelsPerUnit) << c.w << "x" << c.h;
  }
  cam->artPixelsPerUnit = 0;
  cam->orthographicSize = 5;
  EXPECT_FLOAT_EQ(cam->PixelsPerUnit(1280, 720), 80);  // unsnapped: exactly the bound
  cam->maxHalfExtent = 0;
  cam->minAspect = 0;
}

TEST_F(RenderListTest, PixelExactCameraPutsEveryEdgeOnThePixelGrid) {
  // An odd screen and a camera between pixels: still every edge whole.
  cam->artPixelsPerUnit = 16;
  cam->orthographicSize = 5;
  cam->gameObject->localPosition = {0.3137f, -2.718f, -10};
  for (int i = 0; i < 3; ++i) AddSprite("CellBg", 0, {static_cast<float>(i), 0, 0});
  RenderList list;
  list.Build(scene(), 1281, 719);
  ASSERT_EQ(list.commands.size(), 3u);
  for (const DrawCommand& d : list.commands) {
    EXPECT_FLOAT_EQ(d.dst.x, std::round(d.dst.x));
    EXPECT_FLOAT_EQ(d.dst.y, std::round(d.dst.y));
    EXPECT_FLOAT_EQ(d.dst.w, 64);  // 4 screen pixels for each of the 16
  }
  EXPECT_FLOAT_EQ(list.commands[1].dst.x - list.commands[0].dst.x, 64);
}

TEST_F(RenderListTest, UiComesAfterTheWorldInHierarchyOrder) {
  SceneObject* panel = scene().CreateObject("panel");
  panel->AddComponent<UiRect>()->size = {100, 100};
  auto* bg = panel->AddComponent<UiImage>();
  SceneObject* label = scene().CreateObject("label", panel);
  label->AddComponent<UiRect>();
  auto* text = label->AddComponent<UiText>();
  text->text = "Hi";
  SceneObject* later = scene().CreateObject("later");
  later->AddComponent<UiRect>();
  auto* top = later->AddComponent<UiImage>();
  auto* world = AddSprite("Selection", 0, {});
  host.Step();
  EXPECT_EQ(Sources(), (std::vector<const void*>{world, bg, text, top}));
  EXPECT_EQ(host.Frame().commands[1].kind, DrawCommand::Kind::Fill);
  EXPECT_TRUE(host.Frame().commands[1].ui);

  later->SetParent(panel);
  label->SetActive(false);
  host.Step();
  EXPECT_EQ(Sources(), (std::vector<const void*>{world, bg, top}));
}

}  // namespace
}  // namespace underdig::engine
