#include "platform/engine/ui_focus.h"

#include "engine_fixture.h"
#include "platform/engine/render_list.h"
#include "platform/engine/sprite.h"
#include "platform/engine/ui.h"

namespace underdig::engine {
namespace {

class UiFocusTest : public EngineTest {
 protected:
  SceneObject* AddPanel(const char* name) {
    SceneObject* o = scene().CreateObject(name);
    auto* r = o->AddComponent<UiRect>();
    r->center = {640, 360};
    r->size = {600, 400};
    o->AddComponent<UiImage>();
    return o;
  }
  UiButton* AddButton(SceneObject* panel, const std::string& name, Vec2 center) {
    SceneObject* o = scene().CreateObject(name, panel);
    auto* r = o->AddComponent<UiRect>();
    r->center = center;
    r->size = {100, 50};
    o->AddComponent<UiImage>();
    auto* b = o->AddComponent<UiButton>();
    b->onClick = [this, name] { clicks.push_back(name); };
    return b;
  }
  std::string FocusedName() { return UiFocus::Focused() ? UiFocus::Focused()->gameObject->name : "none"; }
  std::vector<std::string> clicks;
};

TEST_F(UiFocusTest, NeighbourIsTheNearestThatWayInTheSameRowOrColumnFirst) {
  // A 2 x 2 grid (y down) with a wide button below it.
  const std::vector<Rect> r = {
      {0, 0, 100, 50}, {200, 0, 100, 50}, {0, 100, 100, 50}, {200, 100, 100, 50}, {50, 200, 200, 50}};
  struct Case {
    int from, dx, dy, want;
  } cases[] = {
      {0, 1, 0, 1},   {1, -1, 0, 0}, {0, 0, -1, 2}, {2, 0, 1, 0},  // right, left, down, up (y up)
      {0, -1, 0, -1}, {1, 0, 1, -1},                               // nothing that way
      {2, 0, -1, 4},  {3, 0, -1, 4},                               // both reach the wide one
      {4, 0, 1, 2},                                                // ties go to the first
  };
  for (const Case& c : cases)
    EXPECT_EQ(UiFocus::Neighbour(r, c.from, c.dx, c.dy), c.want) << c.from << " " << c.dx << "," << c.dy;
}

TEST_F(UiFocusTest, KeysMoveFocusPressAndGoBackOnlyAfterTheyWereUsed) {
  SceneObject* panel = AddPanel("panel");
  UiButton* ok = AddButton(panel, "ok", {-150, 0});
  UiButton* cancel = AddButton(panel, "cancel", {150, 0});
  UiFocusScope* scope = panel->AddComponent<UiFocusScope>();
  scope->back = cancel;
  scope->first = {ok};
  host.PointerMove({10, 10});
  host.Step();
  EXPECT_EQ(UiFocus::Scope(), scope);
  EXPECT_EQ(FocusedName(), "ok");
  EXPECT_FALSE(UiFocus::Visible());  // the mouse was used last

  // The first arrow only shows where the focus is; the next one moves it.
  host.TapKey(Key::Right);
  EXPECT_TRUE(UiFocus::Visible());
  EXPECT_EQ(FocusedName(), "ok");
  host.TapKey(Key::D);
  EXPECT_EQ(FocusedName(), "cancel");
  host.TapKey(Key::Left);
  EXPECT_EQ(FocusedName(), "ok");

  host.TapKey(Key::Enter);
  host.TapKey(Key::Space);
  host.TapPad(PadButton::A);
  host.TapKey(Key::Escape);
  host.TapKey(Key::Backspace);
  host.TapPad(PadButton::B);
  EXPECT_EQ(clicks, (std::vector<std::string>{"ok", "ok", "ok", "cancel", "cancel", "cancel"}));

  // A mouse move hides the frame; the focus stays where it was.
  host.PointerMove({20, 20});
  host.Step();
  EXPECT_FALSE(UiFocus::Visible());
  EXPECT_EQ(FocusedName(), "ok");
  // A controller brings it back, the same way.
  host.SetAxes(1, 0);
  host.Step();
  EXPECT_TRUE(UiFocus::Visible());
  EXPECT_EQ(FocusedName(), "ok");
}

TEST_F(UiFocusTest, AHeldDirectionRepeatsAfterAWait) {
  SceneObject* panel = AddPanel("panel");
  for (int i = 0; i < 5; ++i) AddButton(panel, "b" + std::to_string(i), {0, 150.0f - 70.0f * i});
  panel->AddComponent<UiFocusScope>();
  host.TapKey(Key::Down);  // shows
  host.PressKey(Key::Down);
  host.Step();
  EXPECT_EQ(FocusedName(), "b1");
  host.StepSeconds(UiFocus::kRepeatDelay - 0.05f);
  EXPECT_EQ(FocusedName(), "b1");
  host.StepSeconds(0.05f + UiFocus::kRepeatPeriod * 2.5f);
  EXPECT_EQ(FocusedName(), "b4");
  host.ReleaseKey(Key::Down);
  host.Step();
  EXPECT_TRUE(clicks.empty());
}

// A quick tap or a slow frame: the key goes down and up before the frame
// reads it. It still moves the focus one step, as Enter presses in that case.
TEST_F(UiFocusTest, AKeyPressedAndReleasedWithinOneFrameStillMoves) {
  SceneObject* panel = AddPanel("panel");
  for (int i = 0; i < 3; ++i) AddButton(panel, "b" + std::to_string(i), {0, 100.0f - 100.0f * i});
  AddButton(panel, "right", {200, -100});
  panel->AddComponent<UiFocusScope>();
  auto tapWithinFrame = [&](Key k) {
    host.PressKey(k);
    host.ReleaseKey(k);
    host.Step();
  };
  tapWithinFrame(Key::Down);  // shows
  EXPECT_TRUE(UiFocus::Visible());
  EXPECT_EQ(FocusedName(), "b0");
  tapWithinFrame(Key::Down);
  EXPECT_EQ(FocusedName(), "b1");
  tapWithinFrame(Key::S);
  EXPECT_EQ(FocusedName(), "b2");
  tapWithinFrame(Key::Right);
  EXPECT_EQ(FocusedName(), "right");
  tapWithinFrame(Key::A);
  EXPECT_EQ(FocusedName(), "b2");
  tapWithinFrame(Key::Up);
  tapWithinFrame(Key::W);
  EXPECT_EQ(FocusedName(), "b0");
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiFocusTest, ThePanelShownLastTakesTheKeysAndGivesThemBack) {
  SceneObject* menu = AddPanel("menu");
  AddButton(menu, "resume", {0, 50});
  UiButton* disabled = AddButton(menu, "quit", {0, -50});
  disabled->interactable = false;
  menu->AddComponent<UiFocusScope>()->first = {disabled};  // cannot be pressed: the next one
  SceneObject* dialog = AddPanel("dialog");
  UiButton* yes = AddButton(dialog, "yes", {0, 0});
  dialog->AddComponent<UiFocusScope>();
  dialog->SetActive(false);
  host.Step();
  EXPECT_EQ(FocusedName(), "resume");
  dialog->SetActive(true);
  host.Step();
  EXPECT_EQ(FocusedName(), "yes");
  host.TapKey(Key::Down);
  host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "yes");  // the menu below is out of reach
  dialog->SetActive(false);
  host.Step();
  EXPECT_EQ(FocusedName(), "resume");
  (void)yes;

  // A menu asked for only: shown, it does not take the keys until entered.
  SceneObject* side = AddPanel("side");
  AddButton(side, "fav", {0, 0});
  auto* sideScope = side->AddComponent<UiFocusScope>();
  sideScope->onRequest = true;
  host.Step();
  EXPECT_EQ(FocusedName(), "resume");
  UiFocus::Enter(sideScope);
  host.Step();
  EXPECT_EQ(FocusedName(), "fav");
  side->SetActive(false);  // hiding it gives the keys back for good
  host.Step();
  side->SetActive(true);
  host.Step();
  EXPECT_EQ(FocusedName(), "resume");
  // No panel at all: the keys are the game's.
  menu->SetActive(false);
  side->SetActive(false);
  host.Step();
  EXPECT_EQ(UiFocus::Scope(), nullptr);
  host.TapKey(Key::Enter);
  EXPECT_TRUE(clicks.empty());
}

TEST_F(UiFocusTest, TheFrameIsDrawnOverTheFocusedButtonWhileShown) {
  static const Sprite frame{};
  UiFocus::frameSprite = &frame;
  UiFocus::frameBorder = 5;
  UiFocus::framePixel = 2;
  SceneObject* panel = AddPanel("panel");
  AddButton(panel, "ok", {0, 0});
  panel->AddComponent<UiFocusScope>();
  auto frames = [&] {
    int n = 0;
    Rect at;
    for (const DrawCommand& c : host.Frame().commands)
      if (c.sprite == &frame) ++n, at = c.dst;
    return std::pair{n, at};
  };
  host.Step();
  EXPECT_EQ(frames().first, 0);
  host.TapKey(Key::Up);
  auto [n, at] = frames();
  EXPECT_EQ(n, 1);
  // Button at 590..690 x 335..385 (y down), two pixels out each way at 720p.
  EXPECT_FLOAT_EQ(at.x, 588);
  EXPECT_FLOAT_EQ(at.y, 333);
  EXPECT_FLOAT_EQ(at.w, 104);
  EXPECT_EQ(host.Frame().commands.back().sprite, &frame);  // on top of everything
  UiFocus::frameSprite = nullptr;
}

}  // namespace
}  // namespace underdig::engine
