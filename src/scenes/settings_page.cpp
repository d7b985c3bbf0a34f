/*
 * Builds the settings and controls panels from labels, buttons and small components that poll
 * every frame. Input and display take separate paths: a press or an adjust calls a setter, which
 * writes to the OptionsMngr instance, and the caption or bar reads the value back through a getter
 * in its Update, so a control need not be told of a change made elsewhere. The option getters and
 * setters look the instance up on each call and fall back to a default, or leave the options
 * alone, when there is none. Rows keeps a running height, so the rows appear in the order of the
 * calls.
 */
#include "scenes/settings_page.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/behaviour.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/input.h"
#include "scenes/key_hint.h"
#include "scenes/ui_kit.h"
#include "ui/menu_anim.h"
#include "ui/settings_mngr.h"
#include "world/options_mngr.h"

namespace underdig {

namespace {
using engine::SceneObject;
using engine::UiButton;
using engine::UiText;
using engine::Vec2;
using Actions = OptionsMngr::Actions;

// Centre of the control column. At 300 wide a control spans 20 to 320, and the 320 wide label
// centred at -170 ends at -10, which leaves a gap of 30.
constexpr float kControlX = 170;
constexpr Vec2 kControlSize{300, 44};

// Shows what a function says on a caption, every frame.
class LiveCaption : public engine::Behaviour {
 public:
  std::function<std::string()> text;
  UiText* caption = nullptr;
  void Update() override {
    if (caption && text) {
      std::string t = text();
      if (t != caption->text) caption->text = std::move(t);
    }
  }
};

// A bar filled to the value, set by the pointer held on it.
class SliderBar : public engine::Behaviour {
 public:
  std::function<float()> get;
  std::function<void(float)> set;
  UiButton* button = nullptr;
  engine::UiRect* fill = nullptr;
  UiText* caption = nullptr;
  float inner = 0;  ///< reference pixels the fill spans at 1

  void Update() override {
    if (!get || !button) return;
    if (button->IsPressed() && set) {
      // The pointer is in screen pixels while inner is in reference pixels, so the margin is taken
      // as a share of the bar's width on screen. With inner 276 of 300, a bar 600 pixels wide has
      // margins of 24, and a pointer 300 pixels in gives 276 / 552 = 0.5. Positions in the margins
      // or beyond the ends clamp to 0 or 1.
      const engine::Rect r = button->gameObject->GetComponent<engine::UiRect>()->ScreenRectYUp();
      // A touch takes precedence over the mouse position.
      const Vec2 p = Input::touchCount() > 0 ? Input::GetTouch(0).position : Input::mousePosition();
      const float margin = r.w * (1 - inner / kControlSize.x) / 2;
      if (r.w > 2 * margin) set(std::clamp((p.x - r.x - margin) / (r.w - 2 * margin), 0.0f, 1.0f));
    }
    const float v = std::clamp(get(), 0.0f, 1.0f);
    if (fill) {
      fill->size.x = std::max(0.0f, v * inner);
      // The rectangle is placed by its centre, so the centre moves with the width to hold the left
      // edge at -inner / 2. At 0.5 of 276 the width is 138 and the centre -69, so the left edge is
      // at -138.
      fill->center.x = -inner / 2 + fill->size.x / 2;
    }
    if (caption) caption->text = std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
  }
};

// Null while no options manager exists, so callers check it before use.
OptionsMngr* O() { return OptionsMngr::ins; }

std::string UiScaleText() {
  // 0 stands for the automatic scale, which is also what shows without options.
  const int s = O() ? O()->iUiScale : 0;
  return s == 0 ? "Automatic" : std::to_string(s) + "%";
}

void StepUiScale(int dir) {
  if (!O()) return;
  const auto& steps = OptionsMngr::listUiScaleSteps;
  auto it = std::find(steps.begin(), steps.end(), O()->iUiScale);
  // A stored value that is not in the list counts as the first step, and the move starts from
  // there.
  int i = it == steps.end() ? 0 : static_cast<int>(it - steps.begin());
  const int n = static_cast<int>(steps.size());
  // Wraps round at both ends. The remainder of a negative number is negative in C++, hence the
  // added n: with five steps, going back from 0 gives -1, then 4.
  i = ((i + dir) % n + n) % n;
  O()->iUiScale = steps[static_cast<size_t>(i)];
  O()->Store();
  O()->Apply();
}

void SetVolume(float OptionsMngr::*field, float v) {
  // A held slider calls this every frame; the early return keeps a resting pointer from applying
  // and storing the same value again and again.
  if (!O() || O()->*field == v) return;
  O()->*field = v;
  O()->Apply();
  O()->Store();
}

// Stores the flag without calling Apply, so a setting that must take effect at once needs its own
// call, as full screen has below.
void SetFlag(bool OptionsMngr::*field, bool v) {
  if (!O()) return;
  O()->*field = v;
  O()->Store();
}

}  // namespace

namespace settings_page {

Rows::Rows(engine::Scene& scene, SceneObject* panel, float top, float pitch)
    : scene_(scene), panel_(panel), y_(top), pitch_(pitch) {}

// Places the label at the current height but leaves y_ alone; the calling method lowers it once
// the control is in place too.
SceneObject* Rows::Label(const std::string& name, const std::string& label) {
  UiText* t = ui_kit::Label(scene_, name + "Label", panel_, {-170, y_}, {320, 44}, ui_kit::kTextSize);
  t->text = label;
  t->align = UiText::Align::Left;
  return t->gameObject;
}

UiButton* Rows::Slider(const std::string& name, const std::string& label, std::function<float()> get,
                       std::function<void(float)> set) {
  Label(name, label);
  // No press action is given: SliderBar reads the held state itself, so a click and a drag work
  // the same way.
  UiButton* b = ui_kit::Button(scene_, name, panel_, {kControlX, y_}, kControlSize, "", nullptr);
  SceneObject* o = b->gameObject;
  o->GetComponent<engine::UiImage>()->color = {0.45f, 0.38f, 0.3f, 1};
  auto* bar = o->AddComponent<SliderBar>();
  // Leaves 12 reference pixels free at each end of the bar.
  bar->inner = kControlSize.x - 24;
  engine::UiImage* fill =
      ui_kit::Image(scene_, name + "Fill", o, {0, 0}, {bar->inner, kControlSize.y - 20}, nullptr);
  fill->color = {1.0f, 0.78f, 0.2f, 1};
  bar->fill = fill->gameObject->GetComponent<engine::UiRect>();
  // The value over the fill (the button's own caption lies under it).
  UiText* caption = ui_kit::Label(scene_, name + "Value", o, {0, 0}, {kControlSize.x - 16, kControlSize.y},
                                  ui_kit::kTextSize);
  caption->color = ui_kit::kDarkText;
  bar->caption = caption;
  bar->button = b;
  // Copied rather than moved, because the onAdjust function below captures both as well.
  bar->get = get;
  bar->set = set;
  // One step is a tenth, clamped at the ends: from 0.95 a step up gives 1, not 1.05.
  b->onAdjust = [get, set](int dir) { set(std::clamp(get() + 0.1f * static_cast<float>(dir), 0.0f, 1.0f)); };
  y_ -= pitch_;
  return b;
}

UiButton* Rows::Toggle(const std::string& name, const std::string& label, std::function<bool()> get,
                       std::function<void(bool)> set) {
  Label(name, label);
  UiButton* b =
      ui_kit::Button(scene_, name, panel_, {kControlX, y_}, kControlSize, "", [get, set] { set(!get()); });
  // The direction is ignored: with two states, left and right both flip.
  b->onAdjust = [get, set](int) { set(!get()); };
  auto* live = b->gameObject->AddComponent<LiveCaption>();
  live->caption = ui_kit::CaptionOf(b);
  live->text = [get] { return std::string(get() ? "On" : "Off"); };
  y_ -= pitch_;
  return b;
}

UiButton* Rows::Choice(const std::string& name, const std::string& label, std::function<std::string()> text,
                       std::function<void(int)> step) {
  Label(name, label);
  UiButton* b = ui_kit::Button(scene_, name, panel_, {kControlX, y_}, kControlSize, "", [step] { step(1); });
  // Passes the direction straight to step, while a press always steps by 1; step has to deal with
  // the ends of the list itself.
  b->onAdjust = step;
  auto* live = b->gameObject->AddComponent<LiveCaption>();
  live->caption = ui_kit::CaptionOf(b);
  live->text = [text] { return "< " + text() + " >"; };
  y_ -= pitch_;
  return b;
}

}  // namespace settings_page

SettingsMngr* BuildSettingsPage(engine::Scene& scene) {
  // The button actions below hold this pointer, so the manager has to live as long as the buttons
  // can be pressed.
  auto* mngr = scene.CreateObject("SettingsMngr")->AddComponent<SettingsMngr>();

  mngr->maSettings = ui_kit::Panel(scene, "maSettings", {720, 500}, true);
  SceneObject* p = mngr->maSettings->gameObject;
  ui_kit::Label(scene, "txSettingsTitle", p, {0, 210}, {400, 40}, ui_kit::kTextSize)->text = "Settings";
  // Seven rows, then the two buttons clear of the last row and of the frame.
  settings_page::Rows rows(scene, p, 162, 50);
  UiButton* music = rows.Slider(
      "sldMusicVolume", "Music volume", [] { return O() ? O()->fMusicVolume : 1.0f; },
      [](float v) { SetVolume(&OptionsMngr::fMusicVolume, v); });
  rows.Slider(
      "sldFxVolume", "Effects volume", [] { return O() ? O()->fFxVolume : 1.0f; },
      [](float v) { SetVolume(&OptionsMngr::fFxVolume, v); });
  UiButton* uiScale = rows.Choice("btnUiScale", "UI scale", UiScaleText, StepUiScale);
  rows.Toggle(
      "btnFullScreen", "Full screen", [] { return O() && O()->bFullScreen; },
      [](bool v) {
        SetFlag(&OptionsMngr::bFullScreen, v);
        // SetFlag only records the choice; this asks for the actual switch, and does so even
        // without options.
        Input::RequestFullscreen(v);
      });
  // Without options this and rumble read On, while full screen and saving on quit read Off.
  rows.Toggle(
      "btnScreenShake", "Screen shake", [] { return !O() || O()->bScreenShake; },
      [](bool v) { SetFlag(&OptionsMngr::bScreenShake, v); });
  rows.Toggle(
      "btnRumble", "Rumble", [] { return !O() || O()->bRumble; },
      [](bool v) { SetFlag(&OptionsMngr::bRumble, v); });
  rows.Toggle(
      "btnSaveOnQuit", "Save when quitting", [] { return O() && O()->bSaveOnQuit; },
      [](bool v) { SetFlag(&OptionsMngr::bSaveOnQuit, v); });
  // The seventh row is centred at 162 - 6 * 50 = -138 and ends at -160; these buttons start at
  // -176 and end at -220, inside the panel's edge at -250.
  UiButton* controls = ui_kit::Button(scene, "btnControls", p, {-150, -198}, {260, 44}, "Controls",
                                      [mngr] { mngr->BtnControlsClick(); });
  UiButton* close = ui_kit::Button(scene, "btnSettingsClose", p, {150, -198}, {260, 44}, "Close",
                                   [mngr] { mngr->BtnSettingsCloseClick(); });
  ui_kit::Focus(p, close, {music});
  // "< Automatic >" reaches the corner: it moves aside for the Enter hint.
  KeyHint::PlaceOn(uiScale, KeyHint::Place::Shift);
  ui_kit::ReturnFocus(controls, p);

  mngr->maControls = ui_kit::Panel(scene, "maControls", {720, 500}, true);
  SceneObject* c = mngr->maControls->gameObject;
  UiText* title = ui_kit::Label(scene, "txControlsTitle", c, {-190, 200}, {260, 40}, ui_kit::kTextSize);
  title->text = "Controls";
  title->align = UiText::Align::Left;
  ui_kit::Label(scene, "txControlsKeys", c, {60, 192}, {160, 28}, ui_kit::kSmallTextSize)->text = "Key";
  ui_kit::Label(scene, "txControlsPads", c, {240, 192}, {160, 28}, ui_kit::kSmallTextSize)->text =
      "Controller";
  UiButton* firstKey = nullptr;
  for (int i = 0; i < OptionsMngr::kActionCount; ++i) {
    const auto a = static_cast<Actions>(i);
    // Rows are 41 apart for buttons 36 high. Eight fit: the eighth is at -131 and its label ends
    // at -151, just above the message line, which starts at -152.
    const float y = 156.0f - 41.0f * static_cast<float>(i);
    const std::string n = std::to_string(i);
    UiText* label = ui_kit::Label(scene, "txAction" + n, c, {-190, y}, {260, 40}, ui_kit::kTextSize);
    label->text = OptionsMngr::ActionName(a);
    label->align = UiText::Align::Left;
    UiButton* key =
        ui_kit::Button(scene, "btnKey" + n, c, {60, y}, {160, 36}, "", [mngr, i] { mngr->BtnKeyClick(i); });
    auto* keyText = key->gameObject->AddComponent<LiveCaption>();
    keyText->caption = ui_kit::CaptionOf(key);
    keyText->caption->fontSize = ui_kit::kLowButtonTextSize;  // the row is too low for the full size
    // Shows dots while this action waits for a new key, otherwise the bound key's name, so a
    // rebinding or a reset appears without a refresh call. The index is captured by value because
    // the loop variable is gone by then.
    keyText->text = [mngr, a, i] {
      return mngr->CapturingAction(false) == i ? std::string("...")
                                               : std::string(KeyName(OptionsMngr::KeyOf(a)));
    };
    UiButton* pad =
        ui_kit::Button(scene, "btnPad" + n, c, {240, y}, {160, 36}, "", [mngr, i] { mngr->BtnPadClick(i); });
    auto* padText = pad->gameObject->AddComponent<LiveCaption>();
    padText->caption = ui_kit::CaptionOf(pad);
    padText->caption->fontSize = ui_kit::kLowButtonTextSize;
    // The same for the controller; the true argument asks for the pad capture, so only the button
    // in the column being rebound shows the dots.
    padText->text = [mngr, a, i] {
      return mngr->CapturingAction(true) == i ? std::string("...")
                                              : std::string(PadButtonName(OptionsMngr::PadOf(a)));
    };
    if (!firstKey) firstKey = key;
  }
  mngr->txControlsMessage =
      ui_kit::Label(scene, "txControlsMessage", c, {0, -166}, {680, 28}, ui_kit::kSmallTextSize);
  ui_kit::Button(scene, "btnResetBindings", c, {-150, -204}, {260, 44}, "Defaults",
                 [mngr] { mngr->BtnResetBindingsClick(); });
  UiButton* back = ui_kit::Button(scene, "btnControlsBack", c, {150, -204}, {260, 44}, "Back",
                                  [mngr] { mngr->BtnControlsBackClick(); });
  ui_kit::Focus(c, back, {firstKey}, false);  // the keys' own names fill their buttons
  return mngr;
}

}  // namespace underdig
