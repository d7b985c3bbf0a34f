#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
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
#include "scenes/mine_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/welcome_scene.h"
#include "ui/menu_mngr.h"
#include "world/us.h"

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

// Where a one-line text is drawn: its measured width placed by its alignment,
// one em high, in the middle of its rectangle. Empty for a text that wraps.
std::optional<engine::Rect> DrawnBox(const engine::UiText& t, TextCache& fonts) {
  const auto* rect = t.gameObject->GetComponent<engine::UiRect>();
  const engine::Rect r = rect->ScreenRect();
  const int px = static_cast<int>(std::lround(t.fontSize * rect->ContentScale().y));
  const float w = static_cast<float>(fonts.Measure(t.text, px).width);
  if (t.text.find('\n') != std::string::npos || w > r.w + 0.5f) return std::nullopt;
  const float h = static_cast<float>(fonts.DrawnSize(px));
  const float x = t.align == engine::UiText::Align::Left    ? r.x
                  : t.align == engine::UiText::Align::Right ? r.x + r.w - w
                                                            : r.x + (r.w - w) / 2;
  return engine::Rect{x, r.y + (r.h - h) / 2, w, h};
}

// Each shown key hint of a button under root against its button's caption,
// the texts beside the button (titles and labels of the same parent) and the
// buttons beside it.
std::vector<std::string> HintsOverTexts(const SceneObject& root, TextCache& fonts) {
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  std::vector<std::string> out;
  std::vector<const SceneObject*> todo{&root};
  while (!todo.empty()) {
    const SceneObject* o = todo.back();
    todo.pop_back();
    if (!o->ActiveSelf()) continue;
    for (const SceneObject* c : o->Children()) todo.push_back(c);
    const SceneObject* hint = o->GetComponent<engine::UiButton>() ? o->FindChild(o->name + "Hint") : nullptr;
    if (!hint || !hint->ActiveInHierarchy()) continue;
    const engine::Rect hr = hint->GetComponent<engine::UiRect>()->ScreenRect();
    std::vector<const SceneObject*> texts{o->FindChild(o->name + "Text")};
    if (o->Parent())
      for (const SceneObject* c : o->Parent()->Children())
        if (c != o) texts.push_back(c);
    // Nor does it reach over the buttons around.
    if (o->Parent())
      for (const SceneObject* c : o->Parent()->Children()) {
        if (c == o || !c->ActiveInHierarchy() || !c->GetComponent<engine::UiButton>()) continue;
        const engine::Rect br = c->GetComponent<engine::UiRect>()->ScreenRect();
        if (!apart(hr, br)) out.push_back(hint->name + " over the button " + c->name);
      }
    for (const SceneObject* c : texts) {
      const auto* t = c ? c->GetComponent<engine::UiText>() : nullptr;
      if (!t || t->text.empty() || !c->ActiveInHierarchy()) continue;
      const auto box = DrawnBox(*t, fonts);
      if (box && !apart(hr, *box))
        out.push_back(hint->name + " over \"" + t->text + "\" (hint " + std::to_string(hr.x) + ".." +
                      std::to_string(hr.x + hr.w) + ", text " + std::to_string(box->x) + ".." +
                      std::to_string(box->x + box->w) + ")");
    }
  }
  return out;
}

// The key hints (Esc on the way back, Enter or A on the focused button, the
// bound keys on the game's own buttons) never cover a letter: every panel of
// the game, each of its buttons focused in turn, on every window.
TEST_F(CaptionFitTest, KeyHintsLeaveTheTextsClear) {
  ReturningPlayer();
  TextCache fonts(nullptr, "");
  for (auto [w, h] : kWindows) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    HeadlessHost host(w, h);
    host.LoadScene(MineScene::kName);
    host.PointerMove({1, 1});
    host.StepSeconds(0.5f);
    Roby& roby = *Roby::ins;
    auto at1 = [&roby](Roby::BuildingTypes b) {
      return [&roby, b] {
        roby.buildingCurrent = b;
        roby.BtnActionClick();
      };
    };
    struct Screen {
      const char* panel;
      std::function<void()> open;
    } screens[] = {
        {"maGame", [] {}},  // play: the action button names the building
        {"maGasStation", at1(Roby::BuildingTypes::Gas)},
        {"maCargo", at1(Roby::BuildingTypes::Store)},
        {"maStore_1",
         [&] {
           at1(Roby::BuildingTypes::Store)();
           MenuMngr::ins->BtnCargoNextClick();
         }},
        {"maSaveGame", at1(Roby::BuildingTypes::Home)},
        {"maBank", at1(Roby::BuildingTypes::Bank)},
        {"maPause", [&] { roby.BtnPauseClick(); }},
        {"maInformation", [&] { roby.ShowInformation("Hello", true); }},
        {"maTeleportBase", [&] { roby.BtnTeleportToHomeClick(); }},
        {"maQuitConfirm",
         [&] {
           roby.BtnPauseClick();
           host.StepSeconds(0.5f);
           host.ClickButton("btnPauseMenuQuit");
         }},
        {"maRecords",
         [&] {
           roby.BtnPauseClick();
           host.StepSeconds(0.5f);
           host.ClickButton("btnPauseRecords");
         }},
        {"maSettings",
         [&] {
           roby.BtnPauseClick();
           host.StepSeconds(0.5f);
           host.ClickButton("btnPauseSettings");
         }},
        {"maControls",
         [&] {
           roby.BtnPauseClick();
           host.StepSeconds(0.5f);
           host.ClickButton("btnPauseSettings");
           host.StepSeconds(0.5f);
           host.ClickButton("btnControls");
         }},
    };
    for (const Screen& s : screens) {
      if (std::string(s.panel) == "maGame") {
        roby.gameObject->localPosition.x = -3;  // at the store
        host.StepSeconds(0.2f);
      }
      s.open();
      host.StepSeconds(0.5f);
      SceneObject* panel = host.Find(s.panel);
      ASSERT_NE(panel, nullptr) << s.panel;
      EXPECT_TRUE(host.IsShown(s.panel)) << at << " " << s.panel;
      std::vector<engine::UiButton*> buttons;
      std::vector<SceneObject*> todo{panel};
      while (!todo.empty()) {
        SceneObject* o = todo.back();
        todo.pop_back();
        if (!o->ActiveSelf()) continue;
        for (SceneObject* c : o->Children()) todo.push_back(c);
        if (auto* b = o->GetComponent<engine::UiButton>()) buttons.push_back(b);
      }
      for (engine::UiButton* b : buttons) {
        const bool play = std::string(s.panel) == "maGame";
        if (!play) host.TapKey(Key::Down);  // shows the focus (in play it would drill)
        engine::UiFocus::SetFocused(b);
        host.Step();
        for (const std::string& p : HintsOverTexts(*panel, fonts))
          ADD_FAILURE() << at << " " << s.panel << ", " << b->gameObject->name << " focused: " << p;
      }
      // Back out to play (the pages go back to the pause menu first).
      for (int i = 0; i < 3 && std::string(s.panel) != "maGame" && engine::UiFocus::Scope(); ++i) {
        host.TapKey(Key::Escape);
        host.StepSeconds(0.5f);
      }
    }
  }
}

// The counts on the bomb and teleport buttons ("2/2", "3") read as large as
// the HUD's own figures while they fit their button; a longer one ("12/15")
// still stays on its button, clear of the button's key hint.
TEST_F(CaptionFitTest, TheButtonCountsReadLikeTheHudAndStayOnTheirButtons) {
  ReturningPlayer();
  TextCache fonts(nullptr, "");
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  auto px = [](const engine::UiText& t) {
    return static_cast<int>(
        std::lround(t.fontSize * t.gameObject->GetComponent<engine::UiRect>()->ContentScale().y));
  };
  for (auto [w, h] : kWindows) {
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    HeadlessHost host(w, h);
    host.LoadScene(MineScene::kName);
    host.PointerMove({1, 1});
    host.StepSeconds(0.5f);
    Roby& roby = *Roby::ins;
    const int hud = fonts.DrawnSize(px(*roby.txCoinCount));
    struct Case {
      int capacityLevel, stones;
      bool shortCounts;  ///< "2/2" and "3"
    } cases[] = {{0, 3, true}, {20, 1234, false}};
    for (const Case& c : cases) {
      US::ins->iBombCapacityLevel = c.capacityLevel;
      US::ins->AddBomb(US::ins->GetBombCapacity());
      US::ins->iTeleportStoneCount = c.stones;
      host.StepFrames(2);
      for (engine::UiText* t : {roby.txBombCount, roby.txTeleportReq}) {
        const std::string what = at + " " + t->gameObject->name + " \"" + t->text + "\"";
        ASSERT_EQ(t->text.size() <= 3, c.shortCounts) << what;
        const auto box = DrawnBox(*t, fonts);
        ASSERT_TRUE(box.has_value()) << what << " spills out of its label";
        if (c.shortCounts) {
          EXPECT_GE(fonts.DrawnSize(px(*t)), hud) << what;
        }
        const SceneObject* button = t->gameObject->Parent();
        const engine::Rect b = button->GetComponent<engine::UiRect>()->ScreenRect();
        EXPECT_GE(box->x, b.x - 0.5f) << what;
        EXPECT_LE(box->x + box->w, b.x + b.w + 0.5f) << what;
        EXPECT_LE(box->y + box->h, b.y + b.h + 0.5f) << what;
        const SceneObject* hint = button->FindChild(button->name + "Hint");
        ASSERT_TRUE(hint && hint->ActiveInHierarchy()) << what;
        EXPECT_TRUE(apart(*box, hint->GetComponent<engine::UiRect>()->ScreenRect())) << what;
      }
    }
  }
}

}  // namespace
}  // namespace underdig::sdl
