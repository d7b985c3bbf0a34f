#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/headless/headless_host.h"
#include "platform/sdl/text_cache.h"
#include "robot/roby.h"
#include "scenes/scene_fixture.h"
#include "scenes/welcome_scene.h"

namespace underdig::sdl {
namespace {

using engine::SceneObject;

// The captions drawn inside each shown button, at the size the window draws
// them: a caption whose em (capitals and descenders) is taller than the
// inside of its button's frame (one frame pixel each side) runs over it.
std::vector<std::string> CaptionsOverTheFrame(const engine::Scene& scene, TextCache& fonts) {
  std::vector<std::string> out;
  std::vector<const SceneObject*> todo;
  for (const SceneObject* r : scene.Roots()) todo.push_back(r);
  while (!todo.empty()) {
    const SceneObject* o = todo.back();
    todo.pop_back();
    if (!o->ActiveSelf()) continue;
    for (const SceneObject* c : o->Children()) todo.push_back(c);
    const auto* b = o->GetComponent<engine::UiButton>();
    const SceneObject* cap = o->FindChild(o->name + "Text");
    const auto* t = cap ? cap->GetComponent<engine::UiText>() : nullptr;
    if (!b || !t || t->text.empty() || !cap->ActiveSelf()) continue;
    const auto* rect = o->GetComponent<engine::UiRect>();
    const float scale = rect->ContentScale().y;
    const float inside = rect->ScreenRect().h - 2 * 4 * scale;  // the frame's outline, 4 reference pixels
    const int drawn = fonts.DrawnSize(static_cast<int>(std::lround(t->fontSize * scale)));
    if (static_cast<float>(drawn) > inside + 0.5f)
      out.push_back(o->name + " \"" + t->text + "\": " + std::to_string(drawn) + " px in " +
                    std::to_string(inside));
  }
  return out;
}

// The windows a player may have: small, the default, full HD, portrait.
constexpr std::pair<int, int> kWindows[] = {{1280, 720}, {1920, 1080}, {800, 600}, {720, 1280}};

using CaptionFitTest = SceneTest;

// The settings page and its bindings, on the windows a player may have.
TEST_F(CaptionFitTest, SettingsAndControlsCaptionsStayInsideTheirButtons) {
  TextCache fonts(nullptr, "");
  for (auto [w, h] : kWindows) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    HeadlessHost host(w, h);
    host.LoadScene(WelcomeScene::kName);
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.ClickButton("btnSettings")) << at;
    host.StepSeconds(0.5f);
    for (const std::string& p : CaptionsOverTheFrame(*engine::SceneManager::Current(), fonts))
      ADD_FAILURE() << at << " settings: " << p;
    ASSERT_TRUE(host.ClickButton("btnControls")) << at;
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.IsShown("maControls")) << at;
    for (const std::string& p : CaptionsOverTheFrame(*engine::SceneManager::Current(), fonts))
      ADD_FAILURE() << at << " controls: " << p;
  }
}

// The longest badge texts on the records page, measured as the window draws
// them (the pixel font never goes below its design size, so on a small window
// a text grows against the layout): they stay off the panel's frame.
TEST_F(CaptionFitTest, TheBadgeTextsStayOffTheRecordsPageFrame) {
  ReturningPlayer();
  TextCache fonts(nullptr, "");
  for (auto [w, h] : kWindows) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    HeadlessHost host(w, h);
    host.LoadScene(WelcomeScene::kName);
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.ClickButton("btnSlotRecords0")) << at;
    host.StepSeconds(0.5f);
    const SceneObject* page = host.Find("maRecords");
    const auto* frame = page->GetComponent<engine::UiImage>();
    const auto* pageRect = page->GetComponent<engine::UiRect>();
    const engine::Rect p = pageRect->ScreenRect();
    const float border = static_cast<float>(frame->border) *
                         std::max(1.0f, std::floor(frame->framePixel * pageRect->ContentScale().y));
    for (const char* badge : {"btnBadge0", "btnBadge1"}) {
      ASSERT_TRUE(host.ClickButton(badge)) << at;
      for (const char* name : {"txBadgeName", "txBadgeCondition"}) {
        const SceneObject* o = host.Find(name);
        const auto* t = o->GetComponent<engine::UiText>();
        const auto* rect = o->GetComponent<engine::UiRect>();
        const engine::Rect r = rect->ScreenRect();
        const int px = static_cast<int>(std::lround(t->fontSize * rect->ContentScale().y));
        const float drawn = static_cast<float>(fonts.Measure(t->text, px, static_cast<int>(r.w)).width);
        const float left = r.x + (r.w - drawn) / 2;  // centred
        EXPECT_GE(left, p.x + border - 0.5f) << at << " " << name << " \"" << t->text << "\"";
        EXPECT_LE(left + drawn, p.x + p.w - border + 0.5f) << at << " " << name << " \"" << t->text << "\"";
      }
    }
  }
}

// The focused button's key hint ("Enter", or A with a controller) and its
// caption as the window draws it (centred in its rectangle): apart, so the
// hint never hides a letter. Walks the pause menu's buttons by the keys.
TEST_F(CaptionFitTest, TheFocusedButtonsKeyHintLeavesItsCaptionClear) {
  ReturningPlayer();
  TextCache fonts(nullptr, "");
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  for (auto [w, h] :
       {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{800, 600}, std::pair{720, 1280}}) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    HeadlessHost host(w, h);
    host.LoadScene(WelcomeScene::kName);
    host.StepSeconds(0.5f);
    ASSERT_TRUE(host.ClickButton("btnSlot0")) << at;
    host.StepSeconds(1.0f);
    ASSERT_NE(Roby::ins, nullptr) << at;
    Roby::ins->BtnPauseClick();
    host.StepSeconds(0.5f);
    for (const char* name : {"btnPauseSettings", "btnPauseMenuResume", "btnMusic", "btnSoundFx",
                             "btnPauseRecords", "btnPauseMenuQuit"}) {
      host.TapKey(Key::Down);  // shows the focus
      engine::UiFocus::SetFocused(host.Find(name)->GetComponent<engine::UiButton>());
      host.Step();
      ASSERT_TRUE(host.IsShown(std::string(name) + "Hint")) << at << " " << name;
      const engine::Rect hint =
          host.Find(std::string(name) + "Hint")->GetComponent<engine::UiRect>()->ScreenRect();
      // Its own caption, and the title the Settings button shares a row with.
      for (const std::string& label : {std::string(name) + "Text", std::string("txPauseTitle")}) {
        const SceneObject* cap = host.Find(label);
        const auto* t = cap->GetComponent<engine::UiText>();
        const auto* rect = cap->GetComponent<engine::UiRect>();
        const engine::Rect r = rect->ScreenRect();
        const int px = static_cast<int>(std::lround(t->fontSize * rect->ContentScale().y));
        const float drawnW = static_cast<float>(fonts.Measure(t->text, px).width);
        const float drawnH = static_cast<float>(fonts.DrawnSize(px));
        const engine::Rect text{r.x + (r.w - drawnW) / 2, r.y + (r.h - drawnH) / 2, drawnW, drawnH};
        EXPECT_TRUE(apart(hint, text))
            << at << " " << name << " over \"" << t->text << "\": hint " << hint.x << ".." << hint.x + hint.w
            << ", text " << text.x << ".." << text.x + text.w;
      }
    }
  }
}

}  // namespace
}  // namespace underdig::sdl
