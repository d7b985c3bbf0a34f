#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "platform/engine/ui_rect.h"
#include "play_fixture.h"
#include "scenes/welcome_scene.h"
#include "ui/settings_mngr.h"
#include "view/sound_mngr.h"
#include "world/options_mngr.h"

namespace underdig {
namespace {

using SettingsPageTest = SceneTest;

// Every general setting from the slot menu by keys alone, stored under its
// own key and handed to the sound and the layout.
TEST_F(SettingsPageTest, EverySettingByKeysFromTheSlotMenu) {
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  host.TapKey(Key::Down);  // shows the focus
  for (int i = 0; i < 3; ++i) host.TapKey(Key::Down);
  ASSERT_EQ(FocusedName(), "btnSettings");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.4f);
  EXPECT_EQ(ScopeName(), "maSettings");
  EXPECT_FALSE(host.IsShown("maSlot"));
  EXPECT_EQ(FocusedName(), "sldMusicVolume");
  host.TapKey(Key::Left);
  host.TapKey(Key::Left);
  EXPECT_EQ(host.Text("sldMusicVolumeValue"), "80%");
  host.TapKey(Key::Down);
  for (int i = 0; i < 12; ++i) host.TapKey(Key::A);  // WASD as well
  EXPECT_EQ(host.Text("sldFxVolumeValue"), "0%");
  host.TapKey(Key::Down);
  host.TapKey(Key::Right);
  EXPECT_EQ(host.Text("btnUiScaleText"), "< 75% >");
  host.TapKey(Key::Down);
  host.TapKey(Key::Enter);
  bool full = false;
  EXPECT_TRUE(Input::TakeFullscreenRequest(full));
  EXPECT_TRUE(full);
  host.TapKey(Key::Down);
  host.TapKey(Key::Enter);
  EXPECT_EQ(host.Text("btnScreenShakeText"), "Off");
  host.TapKey(Key::Down);
  host.TapKey(Key::Space);
  EXPECT_EQ(host.Text("btnRumbleText"), "Off");
  host.TapKey(Key::Escape);
  host.StepSeconds(0.4f);
  EXPECT_TRUE(host.IsShown("maSlot"));
  EXPECT_EQ(ScopeName(), "maSlot");

  settings.Commit();
  EXPECT_FLOAT_EQ(settings.GetFloat("opt_fMusicVolume", -1), 0.8f);
  EXPECT_FLOAT_EQ(settings.GetFloat("opt_fFxVolume", -1), 0.0f);
  EXPECT_EQ(settings.GetInt("opt_iUiScale", -1), 75);
  EXPECT_EQ(settings.GetInt("opt_bFullScreen", -1), 1);
  EXPECT_EQ(settings.GetInt("opt_bScreenShake", -1), 0);
  EXPECT_EQ(settings.GetInt("opt_bRumble", -1), 0);
  EXPECT_FLOAT_EQ(engine::UiRect::userScale, 0.75f);
  // The music plays at 80 % of its own level; the old switches keep their keys.
  ASSERT_NE(SoundMngr::ins, nullptr);
  ASSERT_FALSE(SoundMngr::ins->Tracks().empty());
  EXPECT_NEAR(SoundMngr::ins->Tracks()[0]->volume, 0.42f * 0.8f, 1e-5f);
  EXPECT_FALSE(settings.HasKey("bMusic") && settings.GetInt("bMusic", 1) != 1);
}

// A slider follows the mouse held on it.
TEST_F(SettingsPageTest, ASliderFollowsThePointer) {
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.ClickButton("btnSettings"));
  host.StepSeconds(0.4f);
  const engine::Rect r = host.Find("sldFxVolume")->GetComponent<engine::UiRect>()->ScreenRectYUp();
  host.PointerDown({r.x + r.w / 2, r.y + r.h / 2});
  host.Step();
  EXPECT_EQ(host.Text("sldFxVolumeValue"), "50%");
  host.PointerMove({r.x + 2, r.y + r.h / 2});
  host.Step();
  host.PointerUp({r.x + 2, r.y + r.h / 2});
  host.Step();
  EXPECT_EQ(host.Text("sldFxVolumeValue"), "0%");
  EXPECT_FLOAT_EQ(OptionsMngr::ins->fFxVolume, 0);
}

class SettingsPlayTest : public PlayTest {};

// From the pause menu to the controls: a key rebound by pressing it, one
// taken refused with the reason, the defaults back; Esc walks back out.
TEST_F(SettingsPlayTest, RebindFromThePauseMenu) {
  host.TapKey(Key::P);
  host.StepSeconds(0.5f);
  EXPECT_EQ(FocusedName(), "btnPauseMenuResume");
  host.TapKey(Key::Up);  // the keys were used last: the focus shows and moves
  ASSERT_EQ(FocusedName(), "btnPauseSettings");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.4f);
  EXPECT_FALSE(host.IsShown("maPause"));
  ASSERT_TRUE(host.ClickButton("btnControls"));
  host.Step();
  EXPECT_EQ(ScopeName(), "maControls");
  EXPECT_EQ(FocusedName(), "btnKey0");
  host.TapKey(Key::Enter);
  EXPECT_EQ(host.Text("btnKey0Text"), "...");
  host.TapKey(Key::G);
  EXPECT_EQ(host.Text("btnKey0Text"), "G");
  EXPECT_EQ(host.Text("txControlsMessage"), "Action: G");
  host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "btnKey1");
  host.TapKey(Key::Enter);
  host.TapKey(Key::G);
  EXPECT_EQ(host.Text("txControlsMessage"), "G is taken by Action");
  EXPECT_EQ(host.Text("btnKey1Text"), "Q");
  // A controller button the same way.
  host.TapKey(Key::Right);
  EXPECT_EQ(FocusedName(), "btnPad1");
  host.TapPad(PadButton::A);
  host.TapPad(PadButton::RightStick);
  EXPECT_EQ(host.Text("btnPad1Text"), "RS");
  ASSERT_TRUE(host.ClickButton("btnResetBindings"));
  host.Step();
  EXPECT_EQ(host.Text("btnKey0Text"), "E");
  EXPECT_EQ(host.Text("btnPad1Text"), "LB");
  host.TapKey(Key::Escape);  // controls -> settings
  EXPECT_EQ(ScopeName(), "maSettings");
  host.TapKey(Key::Escape);  // settings -> pause
  host.StepSeconds(0.4f);
  EXPECT_EQ(ScopeName(), "maPause");
  EXPECT_EQ(roby().robyState, States::MenuPause);
}

}  // namespace
}  // namespace underdig
