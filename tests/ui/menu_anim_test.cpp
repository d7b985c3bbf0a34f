/*
 * Drives panel slides and button pulses through a headless host, frame by frame with chosen frame
 * lengths, and checks where they stand after each stretch of time. Each test gets a fresh empty
 * scene; Panel puts a MenuAnim on a new object, StartAnim begins a slide, and stepping the host
 * moves it. Results are read both from the animation's own fields and from the object's place on
 * screen.
 */
#include "ui/menu_anim.h"

#include <gtest/gtest.h>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_rect.h"
#include "platform/headless/headless_host.h"
#include "ui/btn_scale.h"

namespace underdig {
namespace {

using Types = MenuAnim::MenuAnimTypes;

// Counts the calls and, on the first one only, notes whether the watched panel is still shown. The
// watched slide must therefore be the first to finish.
struct Counter : MenuAnimCallBack {
  int calls = 0;
  bool panelShownAtCall = false;
  MenuAnim* watched = nullptr;
  void MenuAnimFinished() override {
    if (++calls == 1 && watched) panelShownAtCall = watched->gameObject->ActiveSelf();
  }
};

class MenuAnimTest : public ::testing::Test {
 protected:
  // The scene must be registered before it can be loaded. The 1000 by 600 window puts the centre
  // at {500, 300}, which the expected places below build on.
  explicit MenuAnimTest(int w = 1000, int h = 600) : host(w, h) {
    engine::SceneManager::RegisterScene("Test", [](engine::Scene&) {});
    host.LoadScene("Test");
  }
  // Runs before the host member is destroyed, so the scene goes while its host still exists.
  ~MenuAnimTest() override { engine::SceneManager::Unload(); }

  MenuAnim* Panel(const char* name = "panel") {
    engine::SceneObject* o = engine::SceneManager::Current()->CreateObject(name);
    auto* rect = o->AddComponent<engine::UiRect>();
    rect->center = {640, 360};
    rect->size = {200, 100};
    return o->AddComponent<MenuAnim>();
  }
  static engine::Vec2 At(MenuAnim* a) {
    return a->gameObject->GetComponent<engine::UiRect>()->ScreenPosition();
  }

  HeadlessHost host;
};

TEST_F(MenuAnimTest, EachKindStartsAndEndsAtItsEdge) {
  // Hidden places lie 0.6 of the window beyond an edge: -600 and 1600 for a width of 1000, -360
  // and 960 for a height of 600. Bottom is the negative side, as y grows upward.
  struct Case {
    Types type;
    engine::Vec2 start, end;
    bool shownAtEnd;
  } cases[] = {
      {Types::CenterToLeft, {500, 300}, {-600, 300}, false},
      {Types::RightToCenter, {1600, 300}, {500, 300}, true},
      {Types::BottomToCenter, {500, -360}, {500, 300}, true},
      {Types::CenterToTop, {500, 300}, {500, 960}, false},
      {Types::CenterToRight, {500, 300}, {1600, 300}, false},
      {Types::LeftToCenter, {-600, 300}, {500, 300}, true},
      {Types::TopToCenter, {500, 960}, {500, 300}, true},
      {Types::CenterToBottom, {500, 300}, {500, -360}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    MenuAnim* a = Panel();
    a->gameObject->SetActive(false);
    a->StartAnim(c.type, nullptr);
    EXPECT_TRUE(a->gameObject->ActiveSelf());  // every start shows the panel
    EXPECT_NEAR(At(a).x, c.start.x, 0.01f);
    EXPECT_NEAR(At(a).y, c.start.y, 0.01f);
    // Five steps of 0.1 s, enough for a slide of the default length to finish.
    host.StepSeconds(0.5f, 0.1f);
    EXPECT_FALSE(a->bAnimating);
    EXPECT_NEAR(a->fAnimX, c.end.x, 0.001f);
    EXPECT_NEAR(a->fAnimY, c.end.y, 0.001f);
    EXPECT_EQ(a->gameObject->ActiveSelf(), c.shownAtEnd);
  }
}

TEST_F(MenuAnimTest, EasesByTheElapsedFractionAndSnapsOnTheLastFrame) {
  MenuAnim* a = Panel();
  a->StartAnim(Types::BottomToCenter, nullptr, 0.5f);
  // From -360 to 300: each eighth of a second goes 1/4, 1/2, 3/4 of what is left.
  float y = -360;
  // The places are -195, 52.5 and 238.125. Each step takes a share of what is left, so the path
  // depends on the frame lengths.
  for (float t : {0.25f, 0.5f, 0.75f}) {
    host.Step(0.125f);
    y += (300 - y) * t;
    EXPECT_NEAR(a->fAnimY, y, 0.01f);
    EXPECT_NEAR(At(a).y, y, 0.01f);
    EXPECT_TRUE(a->bAnimating);
  }
  EXPECT_NE(a->fAnimY, 300.0f);
  host.Step(0.125f);
  // Exact, since the last frame sets the end place instead of adding a share.
  EXPECT_EQ(a->fAnimY, 300.0f);
  EXPECT_FALSE(a->bAnimating);
}

TEST_F(MenuAnimTest, AFirstFrameLongerThanTheSlideEndsIt) {
  MenuAnim* a = Panel();
  a->StartAnim(Types::LeftToCenter, nullptr, 0.1f);
  // Twice the slide's length: without a limit the share would be 2 and carry the panel from -600
  // to 1600.
  host.Step(0.2f);
  EXPECT_EQ(a->fAnimX, 500.0f);
  EXPECT_FALSE(a->bAnimating);
}

TEST_F(MenuAnimTest, TheListenerHearsOncePerSlideBeforeThePanelHides) {
  Counter counter;
  MenuAnim* out = Panel("out");
  MenuAnim* in = Panel("in");
  counter.watched = out;
  out->StartAnim(Types::CenterToLeft, &counter);
  in->StartAnim(Types::RightToCenter, &counter);
  host.StepSeconds(1.0f);
  EXPECT_EQ(counter.calls, 2);
  EXPECT_TRUE(counter.panelShownAtCall);
  EXPECT_FALSE(out->gameObject->ActiveSelf());
}

TEST_F(MenuAnimTest, AHiddenPanelFreezesItsSlide) {
  MenuAnim* a = Panel();
  a->StartAnim(Types::TopToCenter, nullptr);
  a->gameObject->SetActive(false);
  host.StepSeconds(1.0f);
  // A hidden object gets no updates, so the second that passed does not count towards the slide.
  EXPECT_TRUE(a->bAnimating);
  a->gameObject->SetActive(true);
  host.StepSeconds(1.0f);
  EXPECT_FALSE(a->bAnimating);
}

TEST_F(MenuAnimTest, APressableButtonPulsesAndADisabledOneRestsAtOne) {
  engine::SceneObject* o = engine::SceneManager::Current()->CreateObject("btn");
  o->AddComponent<engine::UiRect>()->size = {100, 40};
  auto* button = o->AddComponent<engine::UiButton>();
  auto* pulse = o->AddComponent<BtnScale>();
  host.StepSeconds(0.5f, 0.05f);  // 1 -> 1.05 in half a second
  // Ten steps of about 0.005 each; the tolerance is a little more than one step.
  EXPECT_NEAR(pulse->fScaleCur, 1.05f, 0.006f);
  host.StepSeconds(0.25f, 0.05f);
  EXPECT_LT(pulse->fScaleCur, 1.05f);
  EXPECT_LT(pulse->fScaleAdd, 0.0f);
  EXPECT_EQ(o->localScale.x, pulse->fScaleCur);
  const float kept = pulse->fScaleCur;
  button->interactable = false;
  host.Step();
  EXPECT_EQ(o->localScale.x, 1.0f);
  EXPECT_EQ(o->localScale.y, 1.0f);
  // Disabling resets only the object's scale, while the pulse keeps its own value.
  EXPECT_EQ(pulse->fScaleCur, kept);  // resumes where it stopped
}

}  // namespace
}  // namespace underdig
