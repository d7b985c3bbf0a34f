#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "play_fixture.h"
#include "scenes/welcome_scene.h"
#include "ui/input_mngr.h"
#include "ui/menu_mngr.h"
#include "world/parcel_mngr.h"

namespace underdig {
namespace {

std::string FocusedName() {
  const engine::UiButton* b = engine::UiFocus::Focused();
  return b ? b->gameObject->name : "none";
}
std::string ScopeName() {
  const engine::UiFocusScope* s = engine::UiFocus::Scope();
  return s ? s->gameObject->name : "none";
}

using KeyboardWelcomeTest = SceneTest;

// A new player with nothing but the keyboard: down twice to the third slot,
// Enter starts it, and Enter closes each of the four tutorial texts.
TEST_F(KeyboardWelcomeTest, SlotAndTutorialByKeysAlone) {
  HeadlessHost host;
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maSlot");
  EXPECT_EQ(FocusedName(), "btnSlot0");
  host.TapKey(Key::Down);  // shows the focus
  host.TapKey(Key::Down);
  host.TapKey(Key::S);
  EXPECT_EQ(FocusedName(), "btnSlot2");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.6f);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  settings.Commit();
  EXPECT_EQ(settings.GetInt("listSlotGameIds_2", -1), 0);
  const char* texts[] = {Roby::kTutorial0, Roby::kTutorial1, Roby::kTutorial2, Roby::kTutorial3};
  for (const char* text : texts) {
    host.StepSeconds(0.5f);
    ASSERT_EQ(host.Text("txMenuInfText"), text);
    EXPECT_EQ(FocusedName(), "btnShowInfOk");
    host.TapKey(Key::Enter);
  }
  host.StepSeconds(0.5f);
  EXPECT_EQ(US::ins->iTutorialNo, 4);
  EXPECT_FALSE(GameMngr::ins->bPaused);
  EXPECT_EQ(ScopeName(), "none");
}

class KeyboardPlayTest : public PlayTest {};

// Every panel of the game screen takes the keys when it opens, with a
// button of its own focused, and the back key does what its close or cancel
// button does.
TEST_F(KeyboardPlayTest, EveryPanelTakesTheKeysAndBackClosesIt) {
  MenuMngr& menus = *MenuMngr::ins;
  struct Screen {
    const char* panel;
    const char* focused;
    std::function<void()> open;
    States after;
  } screens[] = {
      {"maGasStation", "btnGasStationClose",  // a full tank: nothing to buy
       [&] {
         roby().buildingCurrent = Roby::BuildingTypes::Gas;
         roby().BtnActionClick();
       },
       States::Ground},
      {"maCargo", "btnCargoNext",  // an empty hold: on to the upgrades
       [&] {
         roby().buildingCurrent = Roby::BuildingTypes::Store;
         roby().BtnActionClick();
       },
       States::Ground},
      {"maCargo", "btnCargoClose", [&] { roby().BtnCargoClick(); }, States::Ground},  // nothing to sell
      {"maSaveGame", "btnMenuSaveOk",
       [&] {
         roby().buildingCurrent = Roby::BuildingTypes::Home;
         roby().BtnActionClick();
       },
       States::Ground},
      {"maBank", "btnBankOk",
       [&] {
         roby().buildingCurrent = Roby::BuildingTypes::Bank;
         roby().BtnActionClick();
       },
       States::Ground},
      {"maPause", "btnPauseMenuResume", [&] { roby().BtnPauseClick(); }, States::Ground},
      {"maInformation", "btnShowInfOk", [&] { roby().ShowInformation("Hello", true); }, States::Ground},
      {"maTeleportBase", "btnTeleportBasePoint0", [&] { roby().BtnTeleportToHomeClick(); }, States::Ground},
  };
  for (const Screen& s : screens) {
    s.open();
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), s.panel);
    EXPECT_EQ(FocusedName(), s.focused) << s.panel;
    host.TapKey(Key::Escape);
    host.StepSeconds(0.5f);
    EXPECT_FALSE(Paused()) << s.panel;
    EXPECT_EQ(roby().robyState, s.after) << s.panel;
    EXPECT_EQ(ScopeName(), "none") << s.panel;
  }
  // The upgrade page, then back to the cargo page and out.
  roby().buildingCurrent = Roby::BuildingTypes::Store;
  roby().BtnActionClick();
  menus.BtnCargoNextClick();
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maStore_1");
  host.TapKey(Key::Backspace);
  host.StepSeconds(0.5f);
  EXPECT_FALSE(Paused());

  // Quit asks first; its cancel goes back to the pause menu.
  roby().BtnPauseClick();
  host.StepSeconds(0.5f);
  host.TapKey(Key::Down);  // shows the focus on Resume
  for (int i = 0; i < 4; ++i) host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "btnPauseMenuQuit");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maQuitConfirm");
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maPause");
  EXPECT_EQ(roby().robyState, States::MenuPause);
}

// The pause menu's switches by key: up and down, Enter presses.
TEST_F(KeyboardPlayTest, PauseMenuSwitchesByKeys) {
  roby().BtnPauseClick();
  host.StepSeconds(0.5f);
  host.TapKey(Key::Down);
  host.TapKey(Key::Down);
  host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "btnSoundFx");
  host.TapKey(Key::Space);
  EXPECT_EQ(host.Text("btnSoundFxText"), "Sound FX Off");
  host.TapKey(Key::Up);
  host.TapKey(Key::Space);
  EXPECT_EQ(host.Text("btnMusicText"), "Music Off");
}

}  // namespace
}  // namespace underdig
