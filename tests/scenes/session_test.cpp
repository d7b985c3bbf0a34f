#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "platform/headless/headless_host.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "scenes/welcome_scene.h"
#include "ui/input_mngr.h"
#include "world/cargo.h"
#include "world/us.h"

namespace underdig {
namespace {

// A whole session played by one pair of hands: the keyboard alone, or a
// game controller alone. Nothing is clicked and no handler is called.
struct Hands {
  bool pad;
  HeadlessHost* host;

  void Hold(int dx, int dy) {
    if (pad) {
      host->SetAxes(static_cast<float>(dx), static_cast<float>(dy));
      return;
    }
    for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) host->ReleaseKey(k);
    if (dx < 0) host->PressKey(Key::Left);
    if (dx > 0) host->PressKey(Key::Right);
    if (dy > 0) host->PressKey(Key::Up);
    if (dy < 0) host->PressKey(Key::Down);
  }
  void Nav(int dx, int dy) {
    Hold(dx, dy);
    host->Step();
    Hold(0, 0);
    host->Step();
  }
  void Tap(Key key, PadButton button) {
    if (pad)
      host->TapPad(button);
    else
      host->TapKey(key);
  }
  void Ok() { Tap(Key::Enter, PadButton::A); }
  void Back() { Tap(Key::Escape, PadButton::B); }
};

std::string FocusedName() {
  const engine::UiButton* b = engine::UiFocus::Focused();
  return b ? b->gameObject->name : "none";
}

class SessionTest : public SceneTest, public ::testing::WithParamInterface<bool> {
 protected:
  SessionTest() : hands{GetParam(), &host} {}
  Roby& roby() { return *Roby::ins; }
  US& us() { return *US::ins; }
  float X() { return roby().gameObject->localPosition.x; }
  // Drives along the surface until the robot stands within the building's reach.
  // A message on the way (a tube ride, a rescue) is read and closed.
  void Dismiss() {
    for (int i = 0; i < 5 && host.IsShown("maInformation"); ++i) {
      hands.Ok();
      host.StepSeconds(0.5f);
    }
  }
  void DriveTo(float x) {
    Dismiss();
    for (int i = 0; i < 900 && std::fabs(X() - x) > 0.3f; ++i) {
      hands.Hold(X() < x ? 1 : -1, 0);
      host.Step();
    }
    hands.Hold(0, 0);
    host.StepFrames(3);
    ASSERT_LT(std::fabs(X() - x), 0.5f);
  }
  void Open() {
    hands.Tap(Key::E, PadButton::A);
    host.StepSeconds(0.5f);
  }
  // Presses the focused button after moving the focus until `name` has it.
  void Choose(const std::string& name, int dx, int dy) {
    for (int i = 0; i < 8 && FocusedName() != name; ++i) hands.Nav(dx, dy);
    ASSERT_EQ(FocusedName(), name);
    hands.Ok();
    host.StepSeconds(0.5f);
  }
  void HoldFor(int dx, int dy, float seconds) {
    hands.Hold(dx, dy);
    host.StepSeconds(seconds);
    hands.Hold(0, 0);
    host.StepSeconds(0.3f);
  }
  void BackToSurface() {
    for (int i = 0; i < 40 && roby().robyState != Roby::RobyStates::Ground; ++i) HoldFor(0, 1, 0.5f);
    ASSERT_EQ(roby().robyState, Roby::RobyStates::Ground);
  }

  HeadlessHost host;
  Hands hands;
};

TEST_P(SessionTest, AWholeSessionByOneDeviceAlone) {
  host.LoadScene(WelcomeScene::kName);
  host.StepSeconds(0.5f);
  hands.Ok();  // slot 1, a new game
  host.StepSeconds(0.6f);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  for (int i = 0; i < 4; ++i) {
    host.StepSeconds(0.5f);
    ASSERT_EQ(FocusedName(), "btnShowInfOk") << i;
    hands.Ok();
  }
  host.StepSeconds(0.5f);
  ASSERT_EQ(us().iTutorialNo, 4);

  // Dig down beside the base and come back.
  DriveTo(-1);
  HoldFor(0, -1, 6);
  EXPECT_LT(roby().iCurY, -3);
  HoldFor(1, 0, 8);
  EXPECT_LT(us().fFuelRem, 100);
  const int mineralsHeld = roby().cargo->iContentCount;
  BackToSurface();

  // The bank's video pays, twice (it offers one every 90 seconds); its
  // result comes as a dialog.
  for (int visit = 0; visit < 2; ++visit) {
    if (visit == 1) host.StepSeconds(91);
    DriveTo(4);
    Open();
    ASSERT_EQ(roby().robyState, Roby::RobyStates::MenuBank);
    const int coins = us().iCoinCount;
    ASSERT_EQ(FocusedName(), "btnBankOk");
    hands.Ok();
    host.StepSeconds(0.5f);
    ASSERT_EQ(FocusedName(), "btnAdSkip");  // the video stand-in has the keys
    host.StepSeconds(6);
    ASSERT_EQ(FocusedName(), "btnShowInfOk");
    EXPECT_GT(us().iCoinCount, coins);
    hands.Ok();
    host.StepSeconds(0.5f);
    EXPECT_EQ(roby().robyState, Roby::RobyStates::Ground);
  }

  // The store: sell what was found, then an upgrade and a bomb.
  DriveTo(-4);
  Open();
  const int coins = us().iCoinCount;
  if (mineralsHeld > 0 && roby().cargo->iContentCount > 0) {
    ASSERT_EQ(FocusedName(), "btnCargoSell");
    hands.Ok();
    host.StepSeconds(0.3f);
    EXPECT_GT(us().iCoinCount, coins);
  }
  Choose("btnCargoNext", 1, 0);
  const int levelsBefore = us().iCargoLevel + us().iDrillLevel + us().iFuelLevel;
  ASSERT_EQ(FocusedName(), "btnStoreCargo");  // the first that can be bought
  hands.Ok();
  host.StepSeconds(0.3f);
  EXPECT_EQ(us().iCargoLevel + us().iDrillLevel + us().iFuelLevel, levelsBefore + 1);
  Choose("btnStoreBombBuy", 0, -1);
  EXPECT_EQ(us().GetBombCount(), 1);
  hands.Back();
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, Roby::RobyStates::Ground);

  // Fuel at the gas station.
  DriveTo(-9);
  Open();
  ASSERT_EQ(roby().robyState, Roby::RobyStates::MenuGas);
  const float fuelBefore = us().fFuelRem;
  hands.Ok();  // the first amount that can be bought
  host.StepSeconds(0.2f);
  EXPECT_GT(us().fFuelRem, fuelBefore);
  hands.Back();
  host.StepSeconds(0.5f);

  // Down again: a bomb, then the map keeps this place as a favourite.
  DriveTo(-1);
  HoldFor(0, -1, 3);
  for (int i = 0; i < 120 && roby().robyState != Roby::RobyStates::Ready; ++i) host.Step();
  ASSERT_EQ(roby().robyState, Roby::RobyStates::Ready);
  host.StepSeconds(4);  // the robot settles a moment before the blast
  hands.Tap(Key::B, PadButton::X);
  host.StepSeconds(0.5f);
  EXPECT_EQ(us().GetBombCount(), 0);
  hands.Tap(Key::M, PadButton::Y);
  host.StepSeconds(0.5f);
  ASSERT_EQ(roby().robyState, Roby::RobyStates::Map);
  hands.Ok();  // the middle cell: the robot's
  hands.Tap(Key::Tab, PadButton::RightTrigger);
  ASSERT_NE(engine::UiFocus::Scope(), nullptr);
  Choose("btnFav0", 0, 1);
  ASSERT_TRUE(us().listIsMapFav[0]);
  const int favX = us().listMapFavX[0], favY = us().listMapFavY[0];
  hands.Back();  // the keys pan again
  hands.Back();  // the map closes
  host.StepSeconds(0.5f);
  EXPECT_NE(roby().robyState, Roby::RobyStates::Map);
  BackToSurface();

  // Save at home; the teleport station jumps to the favourite for free.
  DriveTo(8.5f);
  Open();
  ASSERT_EQ(FocusedName(), "btnMenuSaveOk");
  hands.Ok();
  host.StepSeconds(0.5f);
  ASSERT_EQ(FocusedName(), "btnShowInfOk");
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kGameSaved);
  hands.Ok();
  host.StepSeconds(0.5f);
  const int savedCoins = us().iCoinCount;
  DriveTo(0);
  Open();
  Choose("btnTeleportBasePoint1", 0, -1);
  EXPECT_EQ(roby().iCurX, favX);
  EXPECT_EQ(roby().iCurY, favY);

  // Quit without saving, then load the slot: the save is there.
  hands.Tap(Key::P, PadButton::Start);
  host.StepSeconds(0.5f);
  Choose("btnPauseMenuQuit", 0, -1);
  ASSERT_EQ(FocusedName(), "btnQuitConfirmCancel");  // the safe choice first
  Choose("btnQuitConfirmOk", -1, 0);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  host.StepSeconds(0.5f);
  EXPECT_EQ(host.Text("btnSlot0Text"), "Slot 1 - Load");
  hands.Ok();
  host.StepSeconds(0.8f);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  host.Step();
  EXPECT_EQ(us().iCoinCount, savedCoins);
  EXPECT_TRUE(us().listIsMapFav[0]);
}

INSTANTIATE_TEST_SUITE_P(Devices, SessionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Controller" : "Keyboard";
                         });

}  // namespace
}  // namespace underdig
