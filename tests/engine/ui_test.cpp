/*
 * Builds small trees of rectangles, images, texts and buttons and compares where they land, what
 * they draw and which events they fire with numbers worked out by hand. Positions start in a 1280
 * x 720 reference screen with y up, are scaled and anchored to the window, and come back as y-up
 * points or, from ScreenRect, as top-left pixels. Layout tests pass a window size to UiRect or set
 * one through Input; event tests go through the host, which feeds the pointer and runs steps.
 * Button callbacks count into the fixture, so totals grow over a whole test.
 */
#include "platform/engine/ui.h"
#include "platform/engine/ui_walk.h"

#include "engine_fixture.h"

namespace underdig::engine {
namespace {

// GoogleTest makes a fresh fixture for each test, so the three counters start at zero. Within one
// test they add up over every button made by AddButton, and later checks must allow for earlier
// clicks.
class UiTest : public EngineTest {
 protected:
  // A root's center is measured from the lower left corner of the reference screen. Under a parent
  // it is an offset from the parent's centre, in the parent's scaled units. A direct child of a
  // stretched layer again uses reference screen coordinates.
  SceneObject* AddRect(const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = scene().CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->center = center;
    r->size = size;
    return o;
  }
  // A button with a background image that counts its events.
  UiButton* AddButton(const char* name, Vec2 center, SceneObject* parent = nullptr) {
    // At scale 1 the button reaches 50 to each side of its center and 25 up and down, which the
    // tests rely on when they pick points on and off it.
    SceneObject* o = AddRect(name, center, {100, 50}, parent);
    o->AddComponent<UiImage>();
    auto* b = o->AddComponent<UiButton>();
    b->onPress = [this] { ++presses; };
    b->onRelease = [this] { ++releases; };
    b->onClick = [this] { ++clicks; };
    return b;
  }
  int presses = 0, releases = 0, clicks = 0;
};

TEST_F(UiTest, LayoutScalesWithHeightAndStaysCentred) {
  SceneObject* panel = AddRect("panel", {640, 360}, {200, 100});
  // The scale applies to the panel's own size and to the child's offset and size. At 1280 x 720
  // the child's centre is 640 + 2 * 100 = 840 across and 360 - 2 * 20 = 320 up, so its 20 pixel
  // box starts at x 830 and 720 - 320 - 10 = 390 from the top.
  panel->localScale = {2, 2};
  SceneObject* child = AddRect("child", {100, -20}, {10, 10}, panel);
  struct Case {
    int w, h;
    Rect panel, child;  // top-left pixels
  };
  const Case cases[] = {
      {1280, 720, {440, 260, 400, 200}, {830, 390, 20, 20}},
      {1920, 1080, {660, 390, 600, 300}, {1245, 585, 30, 30}},
      {2560, 1080, {980, 390, 600, 300}, {1565, 585, 30, 30}},  // 320 px bars each side
  };
  for (const Case& c : cases) {
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    for (auto [o, want] : {std::pair{panel, c.panel}, std::pair{child, c.child}}) {
      // The window size is passed in, so the same two objects serve all the cases without touching
      // Input.
      const Rect got = o->GetComponent<UiRect>()->ScreenRect(w, h);
      EXPECT_FLOAT_EQ(got.x, want.x) << c.w << " " << o->name;
      EXPECT_FLOAT_EQ(got.y, want.y) << c.w << " " << o->name;
      EXPECT_FLOAT_EQ(got.w, want.w) << c.w << " " << o->name;
      EXPECT_FLOAT_EQ(got.h, want.h) << c.w << " " << o->name;
    }
  }
}

// The default anchor keeps the placement the layout had before anchors: the
// reference screen scaled by height and centred across.
TEST_F(UiTest, DefaultAnchorIsTheCentredHeightScale) {
  // The first centre puts the rectangle across the lower left corner: at 1280 x 720 its left is
  // -45 and its top 705, so nothing may clamp a rectangle to the window.
  const Vec2 centers[] = {{0, 0}, {640, 360}, {1220, 680}, {37.5f, 702}};
  for (auto [w, h] : {std::pair{1280.0f, 720.0f}, std::pair{1920.0f, 1080.0f}}) {
    for (Vec2 c : centers) {
      SceneObject* o = AddRect("r", c, {90, 30});
      const float s = h / 720;
      const float left = (w - 1280 * s) / 2 + (c.x - 45) * s;
      const float top = h - (c.y + 15) * s;
      const Rect got = o->GetComponent<UiRect>()->ScreenRect(w, h);
      EXPECT_FLOAT_EQ(got.x, left) << w << " " << c.x;
      EXPECT_FLOAT_EQ(got.y, top) << w << " " << c.y;
      EXPECT_FLOAT_EQ(got.w, 90 * s);
      EXPECT_FLOAT_EQ(got.h, 30 * s);
    }
  }
}

// Anchors glue the reference screen to a point of the window; the scale
// follows the width once the window is narrower than 800 x 720 in shape.
TEST_F(UiTest, AnchorsPlaceRootRectanglesOnEveryWindow) {
  struct Case {
    Vec2 anchor, center, size;
    int w, h;
    Rect want;  // top-left pixels
  };
  // The scale is the smaller of h / 720 and w / 800, so 720 x 1280 gives 0.9. A rectangle keeps
  // its scaled distance from the anchor's point of the window: the label's centre there is 720 -
  // 60 * 0.9 = 666 across and 40 * 0.9 = 36 from the top, and taking off half of 90 x 36 gives 621
  // and 18.
  const Case cases[] = {
      // Top-right HUD label: 60 x 40 reference pixels from the corner.
      {{1, 1}, {1220, 680}, {100, 40}, 1280, 720, {1170, 20, 100, 40}},
      {{1, 1}, {1220, 680}, {100, 40}, 1920, 1080, {1755, 30, 150, 60}},
      {{1, 1}, {1220, 680}, {100, 40}, 2560, 1080, {2395, 30, 150, 60}},
      {{1, 1}, {1220, 680}, {100, 40}, 720, 1280, {621, 18, 90, 36}},    // s = 0.9
      {{1, 1}, {1220, 680}, {100, 40}, 600, 800, {517.5f, 15, 75, 30}},  // s = 0.75
      // Lower left corner.
      {{0, 0}, {60, 40}, {100, 40}, 1280, 720, {10, 660, 100, 40}},
      {{0, 0}, {60, 40}, {100, 40}, 2560, 1080, {15, 990, 150, 60}},
      {{0, 0}, {60, 40}, {100, 40}, 720, 1280, {9, 1226, 90, 36}},
      // Bottom centre.
      {{0.5f, 0}, {640, 50}, {200, 60}, 720, 1280, {270, 1208, 180, 54}},
      {{0.5f, 0}, {640, 50}, {200, 60}, 2560, 1080, {1130, 960, 300, 90}},
      // An 800 wide centred panel fills a portrait window's width, centred up and down.
      {{0.5f, 0.5f}, {640, 360}, {800, 200}, 1280, 720, {240, 260, 800, 200}},
      {{0.5f, 0.5f}, {640, 360}, {800, 200}, 720, 1280, {0, 550, 720, 180}},
      {{0.5f, 0.5f}, {640, 360}, {800, 200}, 600, 800, {0, 325, 600, 150}},
      {{0.5f, 0.5f},
       {640, 360},
       {800, 200},
       800,
       600,
       {400 - 1000.f / 3, 300 - 250.f / 3, 2000.f / 3, 500.f / 3}},  // s = 5/6
      {{0.5f, 0.5f}, {640, 360}, {800, 200}, 2560, 1080, {680, 390, 1200, 300}},
  };
  for (const Case& c : cases) {
    SceneObject* o = AddRect("r", c.center, c.size);
    o->GetComponent<UiRect>()->anchor = c.anchor;
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    const Rect got = o->GetComponent<UiRect>()->ScreenRect(w, h);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " anchor " +
                           std::to_string(c.anchor.x) + "," + std::to_string(c.anchor.y);
    // A fixed tolerance, because scales such as 0.9 and 5/6 have no exact float and some expected
    // positions are 0, where a comparison relative to the value leaves almost no room.
    EXPECT_NEAR(got.x, c.want.x, 1e-3) << at;
    EXPECT_NEAR(got.y, c.want.y, 1e-3) << at;
    EXPECT_NEAR(got.w, c.want.w, 1e-3) << at;
    EXPECT_NEAR(got.h, c.want.h, 1e-3) << at;
    o->SetActive(false);
  }
}

// Below a root, placement follows the root's anchor; a child's own anchor is
// ignored. Drawing, pointer tests and SetScreenPosition all agree.
TEST_F(UiTest, ChildrenFollowTheRootAnchorEverywhere) {
  // ScreenRect without arguments, the drawing and the pointer tests all take the window size from
  // Input, so it is set before anything is placed.
  Input::SetScreenSize(720, 1280);
  SceneObject* label = AddRect("label", {1220, 680}, {100, 40});
  label->GetComponent<UiRect>()->anchor = {1, 1};
  UiButton* btn = AddButton("btn", {-40, 0}, label);  // 100 x 50
  // The opposite corner to the label's, so that a layout which used the child's own anchor would
  // miss the expected place by far.
  btn->gameObject->GetComponent<UiRect>()->anchor = {0, 0};
  auto* rect = btn->gameObject->GetComponent<UiRect>();
  // Label centre (666, 1244) y up; the button 36 px left of it, 90 x 45.
  const Rect want{630 - 45, 1280 - (1244 + 22.5f), 90, 45};
  const Rect got = rect->ScreenRect();
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.w, want.w);
  EXPECT_EQ(rect->ContentScale(), (Vec2{0.9f, 0.9f}));
  // The step draws the frame searched below; a command's source tells which component it came
  // from.
  host.Step();
  const Rect* drawn = nullptr;
  for (const DrawCommand& cmd : host.Frame().commands)
    if (cmd.source == btn->gameObject->GetComponent<UiImage>()) drawn = &cmd.dst;
  // ASSERT rather than EXPECT, since the lines below read through the pointer.
  ASSERT_NE(drawn, nullptr);
  EXPECT_FLOAT_EQ(drawn->x, want.x);
  EXPECT_FLOAT_EQ(drawn->y, want.y);
  // These points are y up, unlike ScreenRect. The button reaches 22.5 below its centre at 1244, so
  // its lower edge is at 1221.5 and the second point, 1219, falls just outside.
  EXPECT_EQ(UiButtonAt(scene(), {630, 1244}), btn);
  EXPECT_EQ(UiButtonAt(scene(), {630, 1244 - 25}), nullptr);
  ASSERT_TRUE(host.ClickButton("btn"));
  EXPECT_EQ(clicks, 1);

  // SetScreenPosition has to undo anchor, scale and parent offset to find the center to store. The
  // child is tried first and then the root, whose own anchor enters the sum.
  rect->SetScreenPosition({100, 1000});
  EXPECT_NEAR(rect->ScreenPosition().x, 100, 1e-3);
  EXPECT_NEAR(rect->ScreenPosition().y, 1000, 1e-3);
  label->GetComponent<UiRect>()->SetScreenPosition({360, 640});
  EXPECT_NEAR(label->GetComponent<UiRect>()->ScreenPosition().x, 360, 1e-3);
  EXPECT_NEAR(label->GetComponent<UiRect>()->ScreenPosition().y, 640, 1e-3);
}

TEST_F(UiTest, ScreenPositionRoundTripsAndMovesChildren) {
  Input::SetScreenSize(2560, 1080);
  SceneObject* panel = AddRect("panel", {640, 360}, {1280, 720});
  SceneObject* child = AddRect("child", {0, 100}, {10, 10}, panel);
  auto* rect = panel->GetComponent<UiRect>();
  EXPECT_EQ(rect->ScreenPosition(), (Vec2{1280, 540}));
  // 1.1 window widths to the left, at x = 1280 - 2816 = -1536, so positions outside the window
  // must survive the round trip too. The child keeps its offset of 100 units up, which is 150
  // pixels at scale 1.5.
  rect->SetScreenPosition({1280 - 1.1f * 2560, 540});
  EXPECT_FLOAT_EQ(rect->ScreenPosition().x, 1280 - 1.1f * 2560);
  EXPECT_FLOAT_EQ(child->GetComponent<UiRect>()->ScreenPosition().x, 1280 - 1.1f * 2560);
  EXPECT_FLOAT_EQ(child->GetComponent<UiRect>()->ScreenPosition().y, 540 + 150);
}

// A stretched layer covers the window; what lies right on it keeps to its
// own window corner and slides with the layer.
TEST_F(UiTest, AStretchedLayerCarriesCornerAnchoredControls) {
  struct Case {
    int w, h;
    float s;
  } cases[] = {{1280, 720, 1}, {2560, 1080, 1.5f}, {720, 1280, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Input::SetScreenSize(c.w, c.h);
    SceneObject* layer = AddRect("layer", {640, 360}, {1280, 720});
    auto* layerRect = layer->GetComponent<UiRect>();
    layerRect->stretch = true;
    UiButton* btn = AddButton("corner", {1220, 50}, layer);  // 100 x 50, bottom right
    auto* rect = btn->gameObject->GetComponent<UiRect>();
    // The centre lies 60 left of and 50 above the lower right reference corner. On 2560 x 1080
    // that is 90 and 75 pixels, so the button belongs at (2470, 75).
    rect->anchor = {1, 0};
    const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
    const Rect whole = layerRect->ScreenRectYUp();
    EXPECT_FLOAT_EQ(whole.w, w);
    EXPECT_FLOAT_EQ(whole.h, h);
    EXPECT_NEAR(rect->ScreenPosition().x, w - 60 * c.s, 1e-3);
    EXPECT_NEAR(rect->ScreenPosition().y, 50 * c.s, 1e-3);
    host.Step();
    EXPECT_EQ(UiButtonAt(scene(), {w - 60 * c.s, 50 * c.s}), btn);
    // Slid down by its own height, as a bar leaving the screen.
    layerRect->SetScreenPosition({w / 2, h / 2 - 1.1f * h});
    // The layer's shift is added to the corner position: at 1280 x 720 the button goes from 50 to
    // 50 - 792 = -742.
    EXPECT_NEAR(rect->ScreenPosition().y, 50 * c.s - 1.1f * h, 1e-2);
    EXPECT_NEAR(rect->ScreenPosition().x, w - 60 * c.s, 1e-2);
    // The layer is still slid away here, so placing the button has to allow for the layer's shift
    // as well as for the button's own anchor.
    rect->SetScreenPosition({w / 2, 0});
    EXPECT_NEAR(rect->ScreenPosition().x, w / 2, 1e-2);
    // Every case builds its own layer and button, so the old ones go before the next window size.
    scene().Destroy(layer);
    host.Step();
  }
}

TEST_F(UiTest, ClickIsPressAndReleaseOverTheSameButton) {
  UiButton* b = AddButton("btn", {200, 200});
  host.Step();
  ASSERT_TRUE(host.ClickButton("btn"));
  EXPECT_EQ(std::tie(presses, releases, clicks), std::make_tuple(1, 1, 1));

  // Dragged off before release: no click.
  host.PointerDown({200, 200});
  // The step delivers the press while the pointer is still on the button; only then can moving
  // away count as dragging off.
  host.Step();
  EXPECT_TRUE(b->IsPressed());
  host.PointerMove({600, 600});
  host.PointerUp({600, 600});
  host.Step();
  // The release goes to the button that took the press even though the pointer has left it, so
  // releases rises to 2 while clicks stays at 1.
  EXPECT_EQ(std::tie(presses, releases, clicks), std::make_tuple(2, 2, 1));
  EXPECT_FALSE(b->IsPressed());

  // Pressed elsewhere, released over it: nothing.
  host.PointerDown({600, 600});
  host.Step();
  host.PointerUp({200, 200});
  host.Step();
  EXPECT_EQ(std::tie(presses, releases, clicks), std::make_tuple(2, 2, 1));
}

TEST_F(UiTest, NotInteractableOrCoveredButtonGetsNothing) {
  UiButton* b = AddButton("btn", {200, 200});
  b->interactable = false;
  host.Step();
  // The result only says that a shown button of that name was found. It is true here although no
  // event fires, so the counters have to be checked as well.
  EXPECT_TRUE(host.ClickButton("btn"));
  EXPECT_EQ(presses + releases + clicks, 0);
  // Drawn dimmed.
  EXPECT_LT(host.Frame().commands.back().color.a, 1.0f);

  b->interactable = true;
  SceneObject* panel = AddRect("panel", {640, 360}, {1280, 720});
  panel->AddComponent<UiImage>();  // created later: on top
  host.ClickButton("btn");
  EXPECT_EQ(presses + releases + clicks, 0);

  panel->SetActive(false);
  host.ClickButton("btn");
  EXPECT_EQ(clicks, 1);

  b->gameObject->SetActive(false);
  EXPECT_FALSE(host.ClickButton("btn"));
  EXPECT_FALSE(host.ClickButton("nobody"));
}

TEST_F(UiTest, PressOnAChildReachesTheButtonAndTouchWorksLikeTheMouse) {
  UiButton* b = AddButton("btn", {200, 200});
  // The icon lies on top of the button's middle and takes the hit, so the search has to climb to
  // the parent to find the button. The touch ends 5 to the right, still on the icon, which reaches
  // 10 from its centre.
  SceneObject* icon = AddRect("icon", {0, 0}, {20, 20}, b->gameObject);
  icon->AddComponent<UiImage>();
  Input::SetPlatform(RuntimePlatform::Android);
  Input::SetTouch(0, {200, 200}, TouchPhase::Began);
  host.Step();
  Input::SetTouch(0, {205, 200}, TouchPhase::Ended);
  host.Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PointerIsOverUiOnlyOverActiveTargets) {
  SceneObject* img = AddRect("img", {100, 100}, {100, 100});
  auto* image = img->AddComponent<UiImage>();
  AddRect("label", {400, 100}, {100, 100})->AddComponent<UiText>()->text = "HUD";
  AddButton("btn", {700, 100});
  EXPECT_TRUE(IsPointerOverUi({100, 100}));
  EXPECT_FALSE(IsPointerOverUi({400, 100}));  // labels never count
  EXPECT_TRUE(IsPointerOverUi({700, 100}));
  EXPECT_FALSE(IsPointerOverUi({1000, 600}));

  image->raycastTarget = false;
  EXPECT_FALSE(IsPointerOverUi({100, 100}));
  // Switched back on before the object is hidden, so that the next check fails if inactive objects
  // still count.
  image->raycastTarget = true;
  img->SetActive(false);
  EXPECT_FALSE(IsPointerOverUi({100, 100}));

  Input::SetMousePosition({700, 100});
  EXPECT_TRUE(IsPointerOverUi());
  Input::SetTouch(0, {1000, 600}, TouchPhase::Began);  // a finger decides while there is one
  EXPECT_FALSE(IsPointerOverUi());
}

TEST_F(UiTest, ControlsMovedBetweenPlainObjectsStayLive) {
  // Walks skip trees without UI; moves and destroys must keep that knowledge right.
  SceneObject* plainA = scene().CreateObject("plainA");
  SceneObject* plainB = scene().CreateObject("plainB");
  SceneObject* holder = scene().CreateObject("holder", plainA);
  AddButton("btn", {200, 200}, holder);
  ASSERT_TRUE(host.ClickButton("btn"));
  // The move has to carry the UI count from plainA to plainB. With plainB left at zero the walk
  // would skip its tree and the next click would be lost; a count left too high on plainA would
  // not show in clicks, so it is checked by itself.
  holder->SetParent(plainB);
  ASSERT_TRUE(host.ClickButton("btn"));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(plainA->UiInTree(), 0);

  scene().Destroy(holder);
  host.Step();
  EXPECT_EQ(plainB->UiInTree(), 0);
  EXPECT_FALSE(IsPointerOverUi({200, 200}));
}

TEST_F(UiTest, HostFindsSharedNamesByPathPreferringShownOnes) {
  SceneObject* gas = AddRect("maGas", {640, 360}, {400, 400});
  SceneObject* store = AddRect("maStore", {640, 360}, {400, 400});
  // A plain object without a UiRect between the panel and its button: placement has to pass
  // through it, and a path may name it or leave it out.
  SceneObject* row = scene().CreateObject("row", store);
  AddButton("btnOk", {0, 0}, gas);
  UiButton* storeOk = AddButton("btnOk", {0, -100}, row);
  gas->SetActive(false);
  // Both buttons have this name and the one under maGas was made first, but it is hidden, so the
  // shown one wins. A path through maGas still reaches the hidden one.
  EXPECT_EQ(host.Find("btnOk"), storeOk->gameObject);
  EXPECT_EQ(host.Find("maGas/btnOk")->Parent(), gas);
  EXPECT_EQ(host.Find("maStore/btnOk"), storeOk->gameObject);
  EXPECT_EQ(host.Find("maStore/row/btnOk"), storeOk->gameObject);
  EXPECT_EQ(host.Find("maGas/row"), nullptr);
  EXPECT_FALSE(host.IsShown("maGas/btnOk"));
  EXPECT_TRUE(host.ClickButton("btnOk"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, HostReadsTextsAndCentresByName) {
  AddRect("txCoins", {320, 180}, {100, 40})->AddComponent<UiText>()->text = "100";
  EXPECT_EQ(host.Text("txCoins"), "100");
  EXPECT_EQ(host.Text("nobody"), "");
  EXPECT_EQ(host.CenterOf("txCoins"), (Vec2{320, 180}));
}

}  // namespace
}  // namespace underdig::engine

namespace underdig::engine {
namespace {

// The player's UI scale: below 1 the whole layout shrinks; above 1 only the
// panels that grow do, each as far as it fits the grow box.
TEST_F(UiTest, UserScaleShrinksAllAndGrowsPanelsAsFarAsTheyFit) {
  SceneObject* small = AddRect("small", {640, 360}, {400, 200});
  SceneObject* wide = AddRect("wide", {640, 360}, {700, 400});
  SceneObject* fixed = AddRect("fixed", {640, 360}, {400, 200});
  small->GetComponent<UiRect>()->grows = true;
  wide->GetComponent<UiRect>()->grows = true;
  AddButton("inSmall", {100, 0}, small);
  // The widths expected at 1280 x 720. At 1.5 the small panel becomes 600 wide, while the wide one
  // would need 1050 and stops at 760, the width of the grow box; the fixed one stays at 400. The
  // button inside the small panel grows with it, from 100 to 150.
  struct Case {
    float user, scale, small, wide, fixed, child;
  } cases[] = {
      {1, 1, 400, 700, 400, 100},
      {0.75f, 0.75f, 300, 525, 300, 75},
      {1.5f, 1, 600, 700 * 760.0f / 700, 400, 150},
  };
  for (const Case& c : cases) {
    UiRect::userScale = c.user;
    // Above 1 the common scale stays at 1, since growth belongs to the single panels.
    EXPECT_FLOAT_EQ(UiRect::Scale(1280, 720), c.scale) << c.user;
    EXPECT_FLOAT_EQ(small->GetComponent<UiRect>()->ScreenRect(1280, 720).w, c.small) << c.user;
    EXPECT_FLOAT_EQ(wide->GetComponent<UiRect>()->ScreenRect(1280, 720).w, c.wide) << c.user;
    EXPECT_FLOAT_EQ(fixed->GetComponent<UiRect>()->ScreenRect(1280, 720).w, c.fixed) << c.user;
    EXPECT_FLOAT_EQ(scene().Find("inSmall")->GetComponent<UiRect>()->ScreenRect(1280, 720).w, c.child)
        << c.user;
    // The walk that draws and takes the pointer places it the same.
    Rect walked;
    WalkUi(scene(), 1280, 720, [&](const UiNode& n) {
      if (n.object->name == "inSmall") walked = n.screen;
    });
    EXPECT_FLOAT_EQ(walked.w, c.child) << c.user;
  }
  // The value belongs to the class and would carry over into later tests. A failed EXPECT does not
  // leave the test, so this line is reached after one.
  UiRect::userScale = 1;
}

}  // namespace
}  // namespace underdig::engine
