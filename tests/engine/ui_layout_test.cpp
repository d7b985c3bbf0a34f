#include "platform/engine/ui_layout.h"

#include <gmock/gmock.h>

#include "engine_fixture.h"
#include "platform/engine/sprite.h"
#include "platform/engine/ui.h"

namespace underdig::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class UiLayoutTest : public EngineTest {
 protected:
  SceneObject* Rect(const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = scene().CreateObject(name, parent);
    auto* r = o->AddComponent<UiRect>();
    r->center = center;
    r->size = size;
    return o;
  }
  SceneObject* Button(const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = Rect(name, center, size, parent);
    o->AddComponent<UiImage>();
    o->AddComponent<UiButton>();
    return o;
  }
  SceneObject* Label(const char* name, Vec2 center, Vec2 size, const char* text,
                     SceneObject* parent = nullptr) {
    SceneObject* o = Rect(name, center, size, parent);
    o->AddComponent<UiText>()->text = text;
    return o;
  }
};

TEST_F(UiLayoutTest, ACleanLayoutFitsEveryWindow) {
  // An 800 wide dialog with two buttons side by side and their captions, and
  // a HUD label glued to the top right corner.
  SceneObject* dialog = Rect("maInfo", {640, 360}, {800, 400});
  dialog->AddComponent<UiImage>();
  Label("txInfo", {0, 80}, {760, 160}, "Welcome", dialog);
  SceneObject* ok = Button("btnOk", {-104, -120}, {200, 80}, dialog);
  Label("tx", {0, 0}, {200, 80}, "OK", ok);
  SceneObject* no = Button("btnNo", {104, -120}, {200, 80}, dialog);
  Label("tx", {0, 10}, {200, 40}, "No", no);
  Label("txCount", {0, -20}, {200, 40}, "3 left", no);  // same button: may overlap its caption
  SceneObject* coins = Label("txCoins", {1200, 690}, {140, 40}, "100");
  coins->GetComponent<UiRect>()->anchor = {1, 1};
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{720, 1280},
                      std::pair{600, 800}, std::pair{3840, 2160}})
    EXPECT_THAT(LayoutProblems(scene(), static_cast<float>(w), static_cast<float>(h)), IsEmpty())
        << w << "x" << h;

  // Without its anchor the label sits in the reference screen, which a
  // narrow window cuts.
  coins->GetComponent<UiRect>()->anchor = {0.5f, 0.5f};
  EXPECT_THAT(LayoutProblems(scene(), 720, 1280), ElementsAre(HasSubstr("txCoins leaves the window")));
}

TEST_F(UiLayoutTest, ControlsPokingOutOfTheWindowAreNamed) {
  Label("txRight", {1240, 360}, {81, 40}, "A");                   // right edge at 1280.5: within rounding
  Rect("imgLeft", {20, 360}, {42, 40})->AddComponent<UiImage>();  // 1 px past the left edge
  Button("btnTop", {640, 700}, {100, 42});                        // 1 px past the top
  Rect("plain", {0, 0}, {400, 400});                              // a bare rectangle is no control
  SceneObject* hidden = Button("btnHidden", {0, 0}, {100, 100});
  hidden->SetActive(false);
  const auto problems = LayoutProblems(scene(), 1280, 720);
  ASSERT_THAT(problems, SizeIs(2));
  EXPECT_THAT(problems[0], HasSubstr("imgLeft leaves the window"));
  EXPECT_THAT(problems[1], HasSubstr("btnTop leaves the window"));
}

TEST_F(UiLayoutTest, OverlappingButtonsAndTextsAreNamedUnlessTheyBelongTogether) {
  Button("btnA", {200, 200}, {100, 100});
  Button("btnB", {302, 200}, {100, 100});  // 2 px clear of btnA
  Button("btnC", {200, 298}, {100, 100});  // 2 px into btnA
  SceneObject* off = Button("btnOff", {200, 200}, {100, 100});
  off->GetComponent<UiButton>()->enabled = false;
  SceneObject* title = Label("txTitle", {800, 500}, {300, 60}, "Title");
  Label("txSub", {0, 0}, {200, 40}, "sub", title);  // below the title's object
  Label("txOver", {900, 500}, {300, 60}, "over");   // a stranger over the title
  Label("txEmpty", {800, 500}, {300, 60}, "");      // shows nothing
  const auto problems = LayoutProblems(scene(), 1280, 720);
  ASSERT_THAT(problems, SizeIs(3));
  EXPECT_THAT(problems[0], HasSubstr("buttons btnA"));
  EXPECT_THAT(problems[0], HasSubstr("btnC"));
  EXPECT_THAT(problems[1], HasSubstr("texts txTitle"));
  EXPECT_THAT(problems[1], HasSubstr("txOver"));
  // A text below another's object still counts against strangers.
  EXPECT_THAT(problems[2], HasSubstr("texts txTitle/txSub"));
  EXPECT_THAT(problems[2], HasSubstr("txOver"));
}

TEST_F(UiLayoutTest, BoxesThatTouchAreNamed) {
  static const Sprite frame{};
  auto framed = [&](const char* name, Vec2 center, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject* o = Rect(name, center, size, parent);
    auto* img = o->AddComponent<UiImage>();
    img->sprite = &frame;
    img->border = 2;
    return o;
  };
  // A row of HUD boxes: edge to edge, then 1 px apart, then 2 px apart.
  framed("imgCoins", {100, 680}, {100, 40});
  framed("imgFuel", {200, 680}, {100, 40});   // meets imgCoins
  framed("imgCargo", {301, 680}, {100, 40});  // 1 px from imgFuel
  framed("imgPos", {403, 680}, {100, 40});    // 2 px from imgCargo: clear
  // A framed panel with a button well inside it and one flush against its edge from outside.
  SceneObject* panel = framed("maGas", {640, 300}, {400, 300});
  Button("btnIn", {0, 0}, {100, 60}, panel);
  Button("btnOut", {890, 300}, {100, 60});  // its left edge on the panel's right edge
  Rect("imgPlain", {1000, 300}, {100, 60})->AddComponent<UiImage>();  // no frame: no box
  const auto problems = LayoutProblems(scene(), 1280, 720);
  ASSERT_THAT(problems, SizeIs(3));
  EXPECT_THAT(problems[0], HasSubstr("boxes imgCoins"));
  EXPECT_THAT(problems[0], HasSubstr("imgFuel"));
  EXPECT_THAT(problems[1], HasSubstr("boxes imgFuel"));
  EXPECT_THAT(problems[1], HasSubstr("imgCargo"));
  EXPECT_THAT(problems[2], HasSubstr("maGas"));
  EXPECT_THAT(problems[2], HasSubstr("btnOut"));
}

// A panel's frame is no room for its buttons or texts: one reaching into it
// is named, one just clear of it is not; a text counts by where it is drawn.
TEST_F(UiLayoutTest, WhatReachesIntoAPanelsFrameIsNamed) {
  static const Sprite frame{};
  SceneObject* panel = Rect("maSettings", {640, 360}, {400, 300});  // 440..840 x 210..510 at 1280x720
  auto* img = panel->AddComponent<UiImage>();
  img->sprite = &frame;
  img->border = 4;
  img->framePixel = 4;                              // a frame 16 px wide
  Button("btnClear", {0, -110}, {100, 48}, panel);  // bottom 16 px above the panel's
  Button("btnLow", {-150, -112}, {80, 48}, panel);  // 2 px into the frame
  Label("txWide", {44, 60}, {280, 30}, "long text", panel)->GetComponent<UiText>()->align =
      UiText::Align::Right;
  const TextMeasure measure = [](const std::string&, float) { return Vec2{100, 20}; };
  EXPECT_THAT(LayoutProblems(scene(), 1280, 720), ElementsAre(HasSubstr("btnLow button")));
  // Drawn at the right of its 280 wide box, the text ends 16 px in from the panel's right edge: clear.
  EXPECT_THAT(LayoutProblems(scene(), 1280, 720, measure), ElementsAre(HasSubstr("btnLow button")));
  panel->FindChild("txWide")->GetComponent<UiRect>()->center = {46, 60};
  EXPECT_THAT(LayoutProblems(scene(), 1280, 720, measure),
              ElementsAre(HasSubstr("btnLow button"), HasSubstr("txWide text")));
}

TEST_F(UiLayoutTest, PanelsSlidAwayAreLeftOutWithEverythingOnThem) {
  // Slid 1.1 screens to the right, with faults of its own that do not show.
  SceneObject* store = Rect("maStore", {640 + 1.1f * 1280, 360}, {800, 600});
  Button("btnA", {0, 0}, {100, 100}, store);
  Button("btnB", {10, 0}, {100, 100}, store);
  // Half slid in: it counts.
  SceneObject* gas = Rect("maGas", {1280, 360}, {400, 300});
  gas->AddComponent<UiImage>();
  // Not a sliding panel: off screen is a fault.
  Button("btnLost", {-200, 360}, {100, 100});
  const auto problems = LayoutProblems(scene(), 1280, 720);
  ASSERT_THAT(problems, SizeIs(2));
  EXPECT_THAT(problems[0], HasSubstr("maGas leaves the window"));
  EXPECT_THAT(problems[1], HasSubstr("btnLost leaves the window"));
}

TEST_F(UiLayoutTest, TextsWiderOrTallerThanTheirRectangleSpillOut) {
  // A font half its size wide per character and its size tall.
  auto measure = [](const std::string& t, float px) {
    return Vec2{0.5f * px * static_cast<float>(t.size()), px};
  };
  SceneObject* btn = Button("btnGo", {800, 300}, {100, 40});
  SceneObject* labels[] = {
      Label("txFits", {300, 300}, {120, 24}, "twelve chars"),  // 120 x 20: just fits
      Label("txWide", {300, 200}, {100, 24}, "twelve chars"),
      Label("txTall", {300, 100}, {200, 16}, "short"),
      Label("btnGoText", {0, 0}, {100, 40}, "a long caption", btn),
  };
  for (SceneObject* o : labels) o->GetComponent<UiText>()->fontSize = 20;
  EXPECT_THAT(LayoutProblems(scene(), 1280, 720), IsEmpty()) << "no measure, no text check";
  const auto problems = LayoutProblems(scene(), 1280, 720, measure);
  ASSERT_THAT(problems, SizeIs(3));
  EXPECT_THAT(problems[0], HasSubstr("btnGo/btnGoText text \"a long caption\" (140 x 20 px) spills out"));
  EXPECT_THAT(problems[1], HasSubstr("txWide text \"twelve chars\" (120 x 20 px) spills out"));
  EXPECT_THAT(problems[2], HasSubstr("txTall"));
  // Texts and their boxes grow alike with the layout.
  EXPECT_THAT(LayoutProblems(scene(), 1920, 1080, measure), SizeIs(3));
}

}  // namespace
}  // namespace underdig::engine
