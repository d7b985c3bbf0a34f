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
  for (int i = 0; i < 5; ++i) host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "btnPauseMenuQuit");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maQuitConfirm");
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maPause");
  EXPECT_EQ(roby().robyState, States::MenuPause);
}

// The pause key (P, a controller's Start) closes the pause menu it opened,
// as Resume does; a rebound pause key does too, and Esc still does.
TEST_F(KeyboardPlayTest, ThePauseKeyOpensAndClosesThePauseMenu) {
  auto toggle = [&](const std::function<void()>& tap, const char* what) {
    tap();
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), "maPause") << what;
    EXPECT_TRUE(Paused()) << what;
    tap();
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), "none") << what;
    EXPECT_FALSE(Paused()) << what;
    EXPECT_EQ(roby().robyState, States::Ground) << what;
  };
  toggle([&] { host.TapKey(Key::P); }, "P");
  toggle([&] { host.TapPad(PadButton::Start); }, "Start");
  OptionsMngr::ins->listKey[static_cast<size_t>(OptionsMngr::Actions::Pause)] = Key::F;
  toggle([&] { host.TapKey(Key::F); }, "F, rebound");
  host.TapKey(Key::P);  // no longer the pause key
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "none");
}

// Back from a page or a dialog opened on the pause menu, the focus is on the
// button that opened it; the pause menu opened anew focuses Resume.
TEST_F(KeyboardPlayTest, ThePauseMenuGivesTheFocusBackToTheButtonThatLeftIt) {
  struct Page {
    const char* opener;
    const char* page;
    const char* focused;  ///< on the page as it opens
  } pages[] = {
      {"btnPauseSettings", "maSettings", "sldMusicVolume"},
      {"btnPauseRecords", "maRecords", "btnRecordsClose"},
      {"btnPauseMenuQuit", "maQuitConfirm", "btnQuitConfirmCancel"},  // the safe choice first
  };
  roby().BtnPauseClick();
  host.StepSeconds(0.5f);
  for (const Page& p : pages) {
    auto* opener = host.Find(p.opener)->GetComponent<engine::UiButton>();
    engine::UiFocus::SetFocused(opener);
    host.TapKey(Key::Enter);
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), p.page) << p.opener;
    EXPECT_EQ(FocusedName(), p.focused) << p.opener;
    host.TapKey(Key::Escape);
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), "maPause") << p.opener;
    EXPECT_EQ(FocusedName(), p.opener);
  }
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);
  roby().BtnPauseClick();
  host.StepSeconds(0.5f);
  EXPECT_EQ(FocusedName(), "btnPauseMenuResume");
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

// The actions of play by their keys, through the game screen's own buttons.
TEST_F(KeyboardPlayTest, ActionsOfPlayByKeys) {
  // At the gas station the action key opens its menu, as the button would.
  roby().gameObject->localPosition.x = -9;
  host.StepFrames(2);
  ASSERT_TRUE(host.IsShown("btnAction"));
  host.TapKey(Key::E);
  EXPECT_EQ(roby().robyState, States::MenuGas);
  host.StepSeconds(0.5f);
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
  host.TapKey(Key::Enter);  // Enter is the action key too
  EXPECT_EQ(roby().robyState, States::MenuGas);
  host.StepSeconds(0.5f);
  host.TapKey(Key::Escape);
  host.StepSeconds(0.5f);

  host.TapKey(Key::Q);
  EXPECT_FALSE(roby().bDrillEnabled);
  host.TapKey(Key::Q);
  EXPECT_TRUE(roby().bDrillEnabled);

  struct Case {
    Key key;
    const char* panel;
  } cases[] = {
      {Key::P, "maPause"}, {Key::Escape, "maPause"}, {Key::C, "maCargo"}, {Key::T, "maTeleportBase"}};
  for (const Case& c : cases) {
    host.TapKey(c.key);
    host.StepSeconds(0.5f);
    EXPECT_EQ(ScopeName(), c.panel) << KeyName(c.key);
    host.TapKey(Key::Escape);
    host.StepSeconds(0.5f);
    EXPECT_FALSE(Paused()) << KeyName(c.key);
  }

  // A bomb, underground at rest.
  us().AddBomb(1);
  RestAt(0, -6);
  host.Step();
  host.TapKey(Key::B);
  host.StepSeconds(0.5f);
  EXPECT_EQ(us().GetBombCount(), 0);
}

// The map without a pointer: the keys pan, Enter selects the middle cell,
// Tab hands the keys to the map menu (a favourite, a tube), Esc gives them
// back and Esc again closes the map.
TEST_F(KeyboardPlayTest, TheMapByKeys) {
  RestAt(0, -3);
  Put(0, -4, Types::Dirt_Bg);
  host.Step();
  host.TapKey(Key::M);
  ASSERT_EQ(roby().robyState, States::Map);
  host.StepSeconds(0.5f);
  host.PressKey(Key::Down);
  host.StepSeconds(0.1f);
  host.ReleaseKey(Key::Down);
  host.Step();
  EXPECT_FALSE(host.IsShown("goMenuMap"));  // panning drops the selection
  host.TapKey(Key::Enter);
  ASSERT_TRUE(host.IsShown("goMenuMap"));
  const int x = InputMngr::ins->iMapSelectedX, y = InputMngr::ins->iMapSelectedY;
  EXPECT_EQ(x, 0);
  EXPECT_LT(y, -3);
  // Back on the robot's cell, an open passage: it can be kept as a favourite.
  InputMngr::ins->MapSetSelectedCell(CellAt(0, -3), 0, -3);
  host.TapKey(Key::Tab);
  EXPECT_EQ(ScopeName(), "goMenuMap");
  EXPECT_EQ(FocusedName(), "btnSubType");
  for (int i = 0; i < 8; ++i) host.TapKey(Key::Up);
  EXPECT_EQ(FocusedName(), "btnFav0");
  host.TapKey(Key::Enter);
  EXPECT_TRUE(us().listIsMapFav[0]);
  EXPECT_EQ(host.Text("btnFav0Text"), "0,-3");
  // The tube below: down to the tube button, lay one.
  const int coins = us().iCoinCount;
  InputMngr::ins->MapSetSelectedCell(CellAt(0, -4), 0, -4);
  for (int i = 0; i < 8; ++i) host.TapKey(Key::Down);
  EXPECT_EQ(FocusedName(), "btnSubType");
  host.TapKey(Key::Right);  // > picks the next kind
  EXPECT_EQ(FocusedName(), "btnSubTypeNext");
  host.TapKey(Key::Enter);
  host.TapKey(Key::Left);
  host.TapKey(Key::Enter);
  EXPECT_EQ(CellAt(0, -4)->cellInfo->GetCellSubType(), Items::TubeTB);
  EXPECT_LT(us().iCoinCount, coins);
  host.TapKey(Key::Escape);
  EXPECT_EQ(ScopeName(), "none");
  EXPECT_EQ(roby().robyState, States::Map);
  host.TapKey(Key::Escape);
  EXPECT_NE(roby().robyState, States::Map);
}

using OptionsTest = KeyboardPlayTest;

// A rebound key works and the old one no more; a key of another action or
// one the menus keep is refused with a reason; the bindings come back from
// the store and go back to the defaults.
TEST_F(OptionsTest, RebindRefuseStoreAndReset) {
  using A = OptionsMngr::Actions;
  OptionsMngr& o = *OptionsMngr::ins;
  EXPECT_EQ(o.BindKey(A::Drill, Key::E), "E is taken by Action");
  EXPECT_EQ(o.BindKey(A::Drill, Key::Enter), "Enter is kept for moving and the menus");
  EXPECT_EQ(o.BindPad(A::Drill, PadButton::B), "B is kept for the menus");
  EXPECT_EQ(o.BindPad(A::Drill, PadButton::X), "X is taken by Bomb");
  EXPECT_EQ(o.BindKey(A::Drill, Key::G), "");
  EXPECT_EQ(o.BindPad(A::Drill, PadButton::LeftTrigger), "");
  host.TapKey(Key::Q);
  EXPECT_TRUE(roby().bDrillEnabled);
  host.TapKey(Key::G);
  EXPECT_FALSE(roby().bDrillEnabled);
  host.TapPad(PadButton::LeftTrigger);
  EXPECT_TRUE(roby().bDrillEnabled);
  settings.Commit();

  OptionsMngr::ins = nullptr;  // a second one, as the next scene would have
  {
    OptionsMngr again;
    again.Load();
    EXPECT_EQ(again.listKey[static_cast<size_t>(A::Drill)], Key::G);
    EXPECT_EQ(again.listPad[static_cast<size_t>(A::Drill)], PadButton::LeftTrigger);
    again.ResetBindings();
    EXPECT_EQ(again.listKey[static_cast<size_t>(A::Drill)], Key::Q);
  }
  OptionsMngr::ins = &o;
  // A store edited to put one key on two actions gets the defaults back.
  settings.SetInt("opt_key_bomb", static_cast<int>(Key::G));
  o.Load();
  EXPECT_EQ(o.listKey[static_cast<size_t>(A::Drill)], Key::Q);
  EXPECT_EQ(o.listKey[static_cast<size_t>(A::Bomb)], Key::B);
}

// The same by a controller: A, Start, B, Y and the shoulders; a bomb
// rumbles unless the player turned it off.
TEST_F(KeyboardPlayTest, ActionsOfPlayByController) {
  roby().gameObject->localPosition.x = -9;
  host.StepFrames(2);
  host.TapPad(PadButton::A);
  EXPECT_EQ(roby().robyState, States::MenuGas);
  host.StepSeconds(0.5f);
  host.TapPad(PadButton::B);
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
  host.TapPad(PadButton::Start);
  host.StepSeconds(0.5f);
  EXPECT_EQ(ScopeName(), "maPause");
  host.TapPad(PadButton::B);
  host.StepSeconds(0.5f);
  host.TapPad(PadButton::LeftShoulder);
  EXPECT_FALSE(roby().bDrillEnabled);
  host.TapPad(PadButton::LeftShoulder);

  float strength = 0, seconds = 0;
  for (bool rumble : {true, false}) {
    OptionsMngr::ins->bRumble = rumble;
    us().AddBomb(1);
    RestAt(0, -6);
    host.Step();
    Input::TakeRumble(strength, seconds);  // nothing left over
    host.TapPad(PadButton::X);
    bool rumbled = false;
    for (int i = 0; i < 30; ++i) {
      host.Step();
      rumbled = Input::TakeRumble(strength, seconds) || rumbled;
    }
    EXPECT_EQ(us().GetBombCount(), 0);
    EXPECT_EQ(rumbled, rumble);
  }
}

// The HUD buttons name their keys, or the controller's buttons once one
// was used; a rebinding shows at once; the back button of a panel says Esc
// and the focused one Enter.
TEST_F(KeyboardPlayTest, KeyHintsFollowTheDeviceAndTheBindings) {
  host.Step();
  EXPECT_TRUE(host.IsShown("btnDrillHint"));
  EXPECT_EQ(host.Text("btnDrillHintText"), "Q");
  EXPECT_EQ(host.Text("btnPauseHintText"), "P");
  host.TapPad(PadButton::LeftShoulder);
  EXPECT_EQ(host.Text("btnDrillHintText"), "LB");
  EXPECT_EQ(host.Text("btnBombHintText"), "X");
  host.TapKey(Key::Q);
  EXPECT_EQ(host.Text("btnDrillHintText"), "Q");
  OptionsMngr::ins->BindKey(OptionsMngr::Actions::Drill, Key::G);
  host.Step();
  EXPECT_EQ(host.Text("btnDrillHintText"), "G");

  roby().BtnPauseClick();
  host.StepSeconds(0.5f);
  EXPECT_EQ(host.Text("btnPauseMenuResumeHintText"), "Esc");
  host.TapKey(Key::Down);
  EXPECT_TRUE(host.IsShown("btnMusicHint"));
  EXPECT_EQ(host.Text("btnMusicHintText"), "Enter");
  EXPECT_FALSE(host.IsShown("btnSoundFxHint"));
}

class TouchHintTest : public PlayTest {
 protected:
  TouchHintTest() : PlayTest(1280, 720, RuntimePlatform::Android) {}
};

TEST_F(TouchHintTest, NoKeyHintsOnATouchScreen) {
  host.Step();
  EXPECT_FALSE(host.IsShown("btnDrillHint"));
  EXPECT_FALSE(host.IsShown("btnPauseHint"));
}

}  // namespace
}  // namespace underdig
