#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "ads/flagly_mngr.h"
#include "ads/reelo_ads_mngr.h"
#include "game/game_mngr.h"
#include "platform/app_visibility.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_rect.h"
#include "platform/headless/headless_host.h"
#include "platform/queued_file_system.h"
#include "play_fixture.h"
#include "robot/roby.h"
#include "ui/menu_mngr.h"
#include "world/cell.h"
#include "world/cell_info.h"
#include "world/options_mngr.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

using States = Roby::RobyStates;
using Types = CellInfo::CellTypes;
using Items = CellInfo::CellSubTypes;

// A returning player at the buildings.
class EconomyTest : public PlayTest {
 protected:
  MenuMngr& menus() { return *MenuMngr::ins; }
  // Drives to a building's x and opens it with the action button.
  void Open(float x) {
    roby().gameObject->localPosition.x = x;
    host.Step();
    ASSERT_TRUE(host.ClickButton("btnAction"));
    host.StepSeconds(0.5f);
  }
  bool Pressable(const char* name) {
    const engine::SceneObject* o = host.Find(name);
    return o && o->ActiveInHierarchy() && o->GetComponent<engine::UiButton>()->interactable;
  }
  void Click(const char* name) {
    ASSERT_TRUE(host.ClickButton(name)) << name;
    host.StepSeconds(0.5f);
  }
};

TEST_F(EconomyTest, TheGasStationSellsWhatTheTankTakes) {
  us().fFuelRem = 95.5f;
  Open(-9);
  EXPECT_EQ(roby().robyState, States::MenuGas);
  EXPECT_TRUE(GameMngr::ins->bPaused);
  EXPECT_TRUE(Pressable("btnGas10"));  // 4.5 litres free
  EXPECT_FALSE(Pressable("btnGas50"));
  Click("btnGas10");
  EXPECT_EQ(us().fFuelRem, 100.0f);
  EXPECT_EQ(us().iCoinCount, 96);
  EXPECT_EQ(host.Text("txFuelRem"), "100.0/100");
  EXPECT_FALSE(Pressable("btnGas10"));
  // 250 litres free in a bigger tank: the 500 offer fills it.
  us().iFuelLevel = 20;
  us().fFuelRem = 50;
  us().iCoinCount = 200;
  menus().UpdateGasMenu();
  EXPECT_TRUE(Pressable("btnGas500"));
  Click("btnGas500");
  EXPECT_EQ(us().fFuelRem, 300.0f);
  EXPECT_EQ(us().iCoinCount, 20);
  Click("btnGasStationClose");
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_FALSE(GameMngr::ins->bPaused);
  EXPECT_EQ(host.Text("txShortInformation"), "Need money? Visit Bank");
}

TEST_F(EconomyTest, TheStoreSellsTheHoldAndSetsTheBankReward) {
  for (int i = 0; i < 3; ++i) roby().cargo->AddMineral(Types::Coal);
  for (int i = 0; i < 2; ++i) roby().cargo->AddMineral(Types::Copper);
  Open(-4);
  EXPECT_EQ(roby().robyState, States::MenuStore);
  const std::string coal = host.Text("txMineral0"), copper = host.Text("txMineral1");
  const int coalPrice = CellInfo::GetMineralPrice(Types::Coal),
            copperPrice = CellInfo::GetMineralPrice(Types::Copper);
  EXPECT_EQ(coal, "3x" + std::to_string(coalPrice));
  EXPECT_EQ(copper, "2x" + std::to_string(copperPrice));
  EXPECT_EQ(host.Text("txMineral5"), "?");  // never found
  const int total = 3 * coalPrice + 2 * copperPrice;
  EXPECT_EQ(host.Text("txCargoPriceTotal"), "Total : " + std::to_string(total));
  EXPECT_FALSE(host.IsShown("goCargoGoldKey"));
  EXPECT_TRUE(host.IsShown("btnCargoNext"));
  Click("btnCargoSell");
  EXPECT_EQ(us().iCoinCount, 100 + total);
  EXPECT_EQ(us().iBankVideoReward, std::max(100, total / 2));
  EXPECT_EQ(us().iBestSale, total);
  EXPECT_EQ(host.Text("txMineral0"), "0x" + std::to_string(coalPrice));
  EXPECT_FALSE(Pressable("btnCargoSell"));
  EXPECT_TRUE(host.IsShown("btnCargoSell"));
  EXPECT_EQ(host.Text("txCargoRemCount"), "10");
  menus().SellCargo(500);
  EXPECT_EQ(us().iBankVideoReward, 250);
}

TEST_F(EconomyTest, TheUpgradePageOffersTheNextLevels) {
  us().iCoinCount = 1000;
  Open(-4);
  Click("btnCargoNext");
  EXPECT_EQ(host.Text("txStoreCargoInf"), "Upgrade capacity to 11");
  EXPECT_EQ(host.Text("txStoreFuelInf"), "Upgrade capacity to 110 lt");
  EXPECT_EQ(host.Text("txStoreDrillInf"), "Upgrade to level 2");
  EXPECT_EQ(host.Text("txStoreBombCapacityInf"), "Upgrade capacity to 3");
  EXPECT_EQ(host.Text("txStoreCargoPrice"), "200");
  EXPECT_EQ(host.Text("txStoreBombCapacityPrice"), "300");
  Click("btnStoreCargo");
  Click("btnStoreFuel");
  EXPECT_EQ(us().iCargoLevel, 1);
  EXPECT_EQ(us().iFuelLevel, 1);
  EXPECT_EQ(us().iCoinCount, 600);
  EXPECT_EQ(host.Text("txCargoRemCount"), "11");
  EXPECT_EQ(host.Text("txFuelRem"), "100.0/110");  // the tank grows, the fuel does not
  EXPECT_EQ(host.Text("txStoreCargoPrice"), "250");
  // Bombs: 30, then 60; at the capacity of 2 the button rests whatever the coins.
  Click("btnStoreBombBuy");
  EXPECT_EQ(host.Text("txBombCount"), "1/2");
  EXPECT_EQ(host.Text("txStoreBombBuyPrice"), "60");
  Click("btnStoreBombBuy");
  EXPECT_EQ(host.Text("txStoreBombBuy"), "Bomb(2)");
  EXPECT_EQ(host.Text("txStoreBombBuyPrice"), "90");
  EXPECT_FALSE(Pressable("btnStoreBombBuy"));
  const int coins = us().iCoinCount;
  roby().BombBuyClick();  // pressed anyway: nothing is paid for nothing
  EXPECT_EQ(us().iCoinCount, coins);
  Click("btnStore_1Close");
  EXPECT_EQ(roby().robyState, States::Ground);
}

TEST_F(EconomyTest, SavingSaysWhetherItWorkedAndOffersRatingDeepDown) {
  us().iMaxDeep = 121;
  Open(8);
  EXPECT_EQ(roby().robyState, States::MenuSave);
  Click("btnMenuSaveOk");
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kGameSaved);
  EXPECT_TRUE(host.IsShown("btnRate"));
  Click("btnShowInfOk");
  us().iMaxDeep = 120;
  Open(8);
  Click("btnMenuSaveOk");
  EXPECT_FALSE(host.IsShown("btnRate"));
  Click("btnShowInfOk");
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_FALSE(GameMngr::ins->bPaused);
}

// A disk that fills up during the save: the player hears why, and the last save stands.
TEST_F(EconomyTest, AFailedSaveSaysSoAndKeepsTheLastSave) {
  // Fails the write as the file system does: it records why, and the save
  // reads the reason from there, not from errno.
  struct FullDisk : FileSystem {
    using FileSystem::FileSystem;
    bool WriteAllText(const std::string&, std::string_view, Durability) override {
      SetLastError(ENOSPC);
      return false;
    }
  } full(dir.path);
  us().iCoinCount = 4321;
  Open(8);
  Services::files = &full;
  Click("btnMenuSaveOk");
  Services::files = &files;
  EXPECT_EQ(host.Text("txMenuInfText"),
            "The game could not be saved: the disk is full. Your last save is kept.");
  EXPECT_FALSE(host.IsShown("btnRate"));
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 100);  // as the first start saved it
}

// The disk under the game's writer thread, whose writes of a save's staged
// files wait until the test lets them go, or fail as a full disk's do.
class HeldDisk : public FileSystem {
 public:
  using FileSystem::FileSystem;
  bool WriteAllText(const std::string& path, std::string_view text, Durability durability) override {
    if (path.ends_with(".staged")) {
      std::unique_lock lock(mutex_);
      open_.wait(lock, [&] { return !held_; });
      if (full_) {
        SetLastError(ENOSPC);
        return false;
      }
    }
    return FileSystem::WriteAllText(path, text, durability);
  }
  void Hold(bool full) {
    std::lock_guard lock(mutex_);
    held_ = true;
    full_ = full;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    open_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool held_ = false;
  bool full_ = false;
};

// With the writer thread the frames go on while the save lands: the game
// waits paused, and says "Game Saved" (or why not) only once it has landed.
TEST_F(EconomyTest, ASaveOnTheWriterThreadIsToldOnceItHasLanded) {
  HeldDisk disk(dir.path);
  {
    QueuedFileSystem queued(disk);
    Services::files = &queued;
    for (const bool full : {false, true}) {
      SCOPED_TRACE(full ? "a full disk" : "a disk with room");
      us().iCoinCount = full ? 777 : 4321;
      Open(8);
      disk.Hold(full);
      ASSERT_TRUE(host.ClickButton("btnMenuSaveOk"));
      host.StepFrames(10);
      EXPECT_FALSE(host.IsShown("txMenuInfText"));
      EXPECT_TRUE(Paused());
      EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), full ? 4321 : 100);
      disk.Release();
      ParcelMngr::ins->WaitForSave();
      host.Step();
      EXPECT_EQ(
          host.Text("txMenuInfText"),
          full ? "The game could not be saved: the disk is full. Your last save is kept." : Roby::kGameSaved);
      EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 4321);
      host.StepSeconds(0.5f);  // the panel has slid in
      Click("btnShowInfOk");
      EXPECT_EQ(roby().robyState, States::Ground);
      EXPECT_FALSE(Paused());
    }
    Services::files = &files;
  }
}

// Quitting with "Save when quitting" over the writer thread: the dialog
// stays, its buttons waiting, until the save has landed; then the game
// leaves, or says why it could not save.
TEST_F(EconomyTest, QuittingWithASaveOnTheWriterThreadLeavesOnceItHasLanded) {
  Click("btnPause");
  Click("btnPauseSettings");
  Click("btnSaveOnQuit");
  Click("btnSettingsClose");
  HeldDisk disk(dir.path);
  QueuedFileSystem queued(disk);
  Services::files = &queued;
  us().iCoinCount = 999;
  Click("btnPauseMenuQuit");
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "a full disk" : "a disk with room");
    disk.Hold(full);
    ASSERT_TRUE(host.ClickButton("btnQuitConfirmOk"));
    host.StepFrames(10);
    ASSERT_TRUE(host.ClickButton("btnQuitConfirmCancel"));  // waits with the save
    host.StepFrames(2);
    EXPECT_EQ(engine::SceneManager::Current()->Name(), "Mine");
    disk.Release();
    ParcelMngr::ins->WaitForSave();
    host.StepSeconds(0.5f);
    if (full) {
      EXPECT_EQ(engine::SceneManager::Current()->Name(), "Mine");
      EXPECT_EQ(host.Text("maQuitConfirmText"),
                "The game could not be saved: the disk is full. Your last save is kept. Quit anyway?");
      // Cancelled and asked again: this time the disk has room.
      Click("btnQuitConfirmCancel");
      Click("btnPauseMenuQuit");
    }
  }
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  Services::files = &files;
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 999);
}

TEST_F(EconomyTest, PausingWhileDrillingResumesTheDrill) {
  Put(3, -5, Types::Dirt_Bg);
  Put(4, -5, Types::Dirt_0);
  CellAt(4, -5)->cellInfo->SetHealth(1000, true);
  roby().gameObject->localPosition = {3, -5, 0};
  roby().ChangeRobyState(States::Ready);
  host.PointerMove({640, 400});
  host.SetAxes(1, 0);
  host.StepFrames(3);
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().robyState, States::DigRight);
  Click("btnPause");
  EXPECT_EQ(roby().robyState, States::MenuPause);
  const float health = CellAt(4, -5)->cellInfo->GetHealth();
  host.StepSeconds(1);
  EXPECT_EQ(CellAt(4, -5)->cellInfo->GetHealth(), health);  // paused: no drilling
  roby().BtnPauseClick();                                   // again while it is up: ignored
  Click("btnPauseMenuResume");
  EXPECT_EQ(roby().robyState, States::DigRight);
  host.Step();
  EXPECT_LT(CellAt(4, -5)->cellInfo->GetHealth(), health);
}

// A browser tab hidden mid-play: the pause menu is up when the player comes
// back, as after the pause button; a menu already open stays as it is.
TEST_F(EconomyTest, AHiddenWindowPausesTheGameAsThePauseButtonWould) {
  Put(3, -5, Types::Dirt_Bg);
  Put(4, -5, Types::Dirt_0);
  CellAt(4, -5)->cellInfo->SetHealth(1000, true);
  roby().gameObject->localPosition = {3, -5, 0};
  roby().ChangeRobyState(States::Ready);
  host.PointerMove({640, 400});
  host.SetAxes(1, 0);
  host.StepFrames(3);
  host.SetAxes(0, 0);
  ASSERT_EQ(roby().robyState, States::DigRight);
  AppVisibility::SetHidden();
  host.Step();
  AppVisibility::BeginFrame();
  EXPECT_EQ(roby().robyState, States::MenuPause);
  const float health = CellAt(4, -5)->cellInfo->GetHealth();
  host.StepSeconds(1);
  EXPECT_EQ(CellAt(4, -5)->cellInfo->GetHealth(), health);
  Click("btnPauseMenuResume");
  EXPECT_EQ(roby().robyState, States::DigRight);

  roby().gameObject->localPosition = {0, 0, 0};
  roby().ChangeRobyState(States::Ground);
  Open(-9);
  ASSERT_EQ(roby().robyState, States::MenuGas);
  AppVisibility::SetHidden();
  host.Step();
  AppVisibility::BeginFrame();
  EXPECT_EQ(roby().robyState, States::MenuGas);
  EXPECT_FALSE(host.IsShown("btnPauseMenuResume"));
}

TEST_F(EconomyTest, ThePauseMenuSwitchesMusicAndSoundAndStoresThem) {
  Click("btnPause");
  EXPECT_EQ(host.Text("btnMusicText"), "Music On");
  EXPECT_EQ(host.Text("btnSoundFxText"), "Sound FX On");
  Click("btnMusic");
  Click("btnSoundFx");
  EXPECT_EQ(host.Text("btnMusicText"), "Music Off");
  EXPECT_EQ(host.Text("btnSoundFxText"), "Sound FX Off");
  settings.Commit();
  EXPECT_EQ(settings.GetInt("bMusic", -1), 0);
  EXPECT_EQ(settings.GetInt("bSoundFx", -1), 0);
  Click("btnMusic");
  EXPECT_EQ(host.Text("btnMusicText"), "Music On");
}

TEST_F(EconomyTest, QuittingLeavesForTheSlotMenuWithoutSaving) {
  us().iCoinCount = 999;
  Click("btnPause");
  Click("btnPauseMenuQuit");
  EXPECT_TRUE(host.IsShown("maQuitConfirm"));
  EXPECT_FALSE(host.IsShown("maPause"));
  Click("btnQuitConfirmCancel");
  EXPECT_TRUE(host.IsShown("maPause"));
  Click("btnPauseMenuQuit");
  ASSERT_TRUE(host.ClickButton("btnQuitConfirmOk"));
  host.Step();
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 100);  // as saved at the game's first start
}

// With "Save when quitting" on (the settings page's toggle), quitting saves
// first; a save that fails keeps the last one, says why in the quit dialog,
// and the next Quit leaves without saving.
TEST_F(EconomyTest, SaveWhenQuittingSavesFirstAndSaysWhyItCouldNot) {
  EXPECT_FALSE(OptionsMngr::SaveOnQuit());  // off unless the player turns it on
  Click("btnPause");
  Click("btnPauseSettings");
  Click("btnSaveOnQuit");
  EXPECT_TRUE(OptionsMngr::SaveOnQuit());
  settings.Commit();
  EXPECT_EQ(settings.GetInt("opt_bSaveOnQuit", 0), 1);
  Click("btnSettingsClose");
  ASSERT_TRUE(host.IsShown("maPause"));

  struct FullDisk : FileSystem {
    using FileSystem::FileSystem;
    bool WriteAllText(const std::string&, std::string_view, Durability) override {
      SetLastError(ENOSPC);
      return false;
    }
  } full(dir.path);
  us().iCoinCount = 999;
  us().records.iCoinsEarned = 77;
  Click("btnPauseMenuQuit");
  const std::string question = host.Text("maQuitConfirmText");
  Services::files = &full;
  Click("btnQuitConfirmOk");
  Services::files = &files;
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  EXPECT_EQ(host.Text("maQuitConfirmText"),
            "The game could not be saved: the disk is full. Your last save is kept. Quit anyway?");
  // Cancelled and asked again, the dialog is as it was, and this time the save lands.
  Click("btnQuitConfirmCancel");
  Click("btnPauseMenuQuit");
  EXPECT_EQ(host.Text("maQuitConfirmText"), question);
  ASSERT_TRUE(host.ClickButton("btnQuitConfirmOk"));
  host.Step();
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 999);
  EXPECT_EQ(settings.GetInt("rec_4_iCoinsEarned", -1), 77);
}

// The quit dialog says what Quit does: with "Save when quitting" on, the
// game is saved first, so it does not warn that the unsaved part is lost.
TEST_F(EconomyTest, TheQuitDialogSaysWhetherQuittingSaves) {
  Click("btnPause");
  Click("btnPauseMenuQuit");
  EXPECT_EQ(host.Text("maQuitConfirmText"), "Quit to the slot menu?\nWhat is not saved is lost.");
  Click("btnQuitConfirmCancel");
  OptionsMngr::ins->bSaveOnQuit = true;
  Click("btnPauseMenuQuit");
  EXPECT_EQ(host.Text("maQuitConfirmText"), "Quit to the slot menu?\nThe game is saved first.");
  Click("btnQuitConfirmCancel");
  OptionsMngr::ins->bSaveOnQuit = false;
  Click("btnPauseMenuQuit");
  EXPECT_EQ(host.Text("maQuitConfirmText"), "Quit to the slot menu?\nWhat is not saved is lost.");
}

TEST_F(EconomyTest, AQuitAfterAFailedSaveOnQuittingLeavesWithoutSaving) {
  OptionsMngr::ins->bSaveOnQuit = true;
  struct FullDisk : FileSystem {
    using FileSystem::FileSystem;
    bool WriteAllText(const std::string&, std::string_view, Durability) override {
      SetLastError(ENOSPC);
      return false;
    }
  } full(dir.path);
  us().iCoinCount = 999;
  Click("btnPause");
  Click("btnPauseMenuQuit");
  Services::files = &full;
  Click("btnQuitConfirmOk");
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  ASSERT_TRUE(host.ClickButton("btnQuitConfirmOk"));
  host.Step();
  Services::files = &files;
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  settings.Commit();
  EXPECT_EQ(settings.GetInt("g_4_iCoinCount", -1), 100);  // the last save stands
}

// Cells around the robot at (0, -3): a gold chest and two minerals with one free slot.
TEST_F(EconomyTest, ABombOpensTheEightCellsAround) {
  us().AddBomb(1);
  us().iGoldKeyCount = 1;
  Put(0, -3, Types::Dirt_Bg);
  Put(-1, -4, Types::Stone_0);
  Put(-1, -3, Types::Coal);
  Put(-1, -2, Types::Copper);
  Put(1, -3, Types::Dirt_0, Items::GoldChest);
  roby().cargo->iContentCount = roby().cargo->GetContentCapacity() - 1;
  roby().gameObject->localPosition = {0, -3, 0};
  roby().ChangeRobyState(States::Ready);
  host.PointerMove({640, 400});
  host.Step();
  EXPECT_TRUE(Pressable("btnBomb"));
  ASSERT_TRUE(host.ClickButton("btnBomb"));
  roby().BtnBombClick();  // a second press during the blast does nothing
  host.StepSeconds(0.3f);
  EXPECT_EQ(roby().robyState, States::Ready);
  for (int x = -1; x <= 1; ++x)
    for (int y = -4; y <= -2; ++y) EXPECT_TRUE(CellAt(x, y)->cellInfo->IsEmpty()) << x << "," << y;
  EXPECT_EQ(roby().cargo->listMinerals[0], 1);  // coal is met first in x-then-y order
  EXPECT_EQ(roby().cargo->listMinerals[1], 0);  // and fills the last slot: the copper is lost
  const std::string text = host.Text("txShortInformation");
  EXPECT_NE(text.find("Cargo is full. Go to the Store.,Cargo is full. Go to the Store."), std::string::npos)
      << text;
  EXPECT_NE(text.find(" coins"), std::string::npos) << text;
  EXPECT_EQ(us().iGoldKeyCount, 0);
  EXPECT_FALSE(GameMngr::ins->bPaused);
}

TEST_F(EconomyTest, ABombInRowZeroOpensFiveCells) {
  us().AddBomb(2);
  Put(5, 0, Types::GrassBg);
  roby().gameObject->localPosition = {5, 0, 0};
  roby().ChangeRobyState(States::Ready);
  roby().BtnBombClick();
  host.StepSeconds(0.3f);
  int open = 0;
  for (int x = 4; x <= 6; ++x)
    for (int y = -1; y <= 0; ++y) open += CellAt(x, y)->cellInfo->IsEmpty() ? 1 : 0;
  EXPECT_EQ(open, 6);  // five opened and the robot's own
  EXPECT_EQ(us().GetBombCount(), 1);
}

struct VideoCase {
  const char* name;
  OfflineAds::Outcome outcome;
  bool sold;
  bool menuOpen;  ///< the store stays up (a skipped video)
  const char* info;
};

class CargoVideoTest : public EconomyTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(CargoVideoTest, AWatchedVideoDoublesTheSale) {
  const VideoCase& c = GetParam();
  ads.outcome = c.outcome;
  roby().cargo->AddMineral(Types::Coal);
  const int total = CellInfo::GetMineralPrice(Types::Coal);
  Open(-4);
  Click("btnCargoWatch");
  host.StepSeconds(6);  // a played video runs five seconds
  EXPECT_EQ(us().iCoinCount, c.sold ? 100 + 2 * total : 100);
  EXPECT_EQ(roby().robyState, c.menuOpen ? States::MenuStore : States::Ground);
  if (c.info) {
    const std::string want = c.sold ? "Cargo sold and earned " + std::to_string(total) +
                                          " x 2 = " + std::to_string(2 * total) + " coins"
                                    : std::string(c.info);
    EXPECT_EQ(host.Text("txMenuInfText"), want);
    EXPECT_TRUE(GameMngr::ins->bPaused);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CargoVideoTest,
    ::testing::Values(VideoCase{"played", OfflineAds::Outcome::Play, true, false, "sold"},
                      VideoCase{"finished", OfflineAds::Outcome::Finish, true, false, "sold"},
                      VideoCase{"skipped", OfflineAds::Outcome::Skip, false, true, nullptr},
                      VideoCase{"failed", OfflineAds::Outcome::Fail, false, false, "Failed to load video"},
                      VideoCase{"not ready", OfflineAds::Outcome::NotReady, false, false,
                                "Failed to load video"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(EconomyTest, TheBankPaysForAVideoAndThenWaits) {
  ads.outcome = OfflineAds::Outcome::Finish;
  Open(4);
  auto centreX = [this](const char* name) {
    const engine::Rect r = host.Find(name)->GetComponent<engine::UiRect>()->ScreenRect();
    return r.x + r.w / 2;
  };
  EXPECT_EQ(host.Text("txBankInfo"), "Watch video and earn 100 coins");
  EXPECT_TRUE(host.IsShown("btnBankCancel"));
  EXPECT_LT(centreX("btnBankOk"), centreX("maBank"));
  Click("btnBankOk");
  EXPECT_EQ(us().iCoinCount, 200);
  EXPECT_EQ(host.Text("txMenuInfText"), "You earned 100 coins");
  Click("btnShowInfOk");
  ReeloAdsMngr::ins->fTimeToNextAds = 45.4f;
  Open(4);
  EXPECT_EQ(host.Text("txBankInfo"), "Next offer in 45 sec(s)");
  EXPECT_FALSE(host.IsShown("btnBankCancel"));
  EXPECT_NEAR(centreX("btnBankOk"), centreX("maBank"), 0.5f);  // alone, in the middle
  Click("btnBankOk");                                          // only closes while the offer waits
  EXPECT_EQ(roby().robyState, States::Ground);
  Open(4);
  host.TapKey(Key::Escape);  // closes it too, with Cancel hidden
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_FALSE(Paused());
  EXPECT_EQ(us().iCoinCount, 200);
}

// A video still running when the player quits never reaches the next scene.
TEST_F(EconomyTest, AVideoResultAfterQuittingIsDropped) {
  roby().cargo->AddMineral(Types::Coal);
  Open(-4);
  Click("btnCargoWatch");
  engine::SceneManager::LoadScene("Welcome");
  host.StepSeconds(6);
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  EXPECT_EQ(Roby::ins, nullptr);
}

TEST_F(EconomyTest, WithoutAUnitTheBannerNeverShows) {
  EXPECT_FALSE(ads.BannerShown());  // this build has no unit identifier: it never loads
  Click("btnPause");
  EXPECT_FALSE(ads.BannerShown());
  EXPECT_FALSE(FlaglyMngr::ins->IsBannerShown());
}

}  // namespace
}  // namespace underdig

namespace underdig {
namespace {

// A new slot from the slot menu through a whole session and back: dig, sell,
// refuel, upgrade everything twice, buy and use a bomb, save, quit, reload.
TEST_F(SceneTest, ASessionFromANewSlotSurvivesQuittingAndReloading) {
  ads.outcome = OfflineAds::Outcome::Finish;
  HeadlessHost host;
  host.LoadScene("Welcome");
  host.StepSeconds(0.5f);
  auto click = [&](const char* name) {
    ASSERT_TRUE(host.ClickButton(name)) << name;
    host.PointerMove({640, 400});  // off the controls, or the keys would rest
    host.StepSeconds(0.5f);
  };
  click("btnSlot1");
  host.StepSeconds(0.5f);
  for (int i = 0; i < 4; ++i) click("btnShowInfOk");
  ASSERT_EQ(US::ins->iTutorialNo, 4);
  host.PointerMove({640, 400});
  Roby& roby = *Roby::ins;
  ParcelMngr& world = *ParcelMngr::ins;
  auto holdUntil = [&](float h, float v, const std::function<bool()>& done) {
    host.SetAxes(h, v);
    for (int f = 0; f < 60 * 30 && !done(); ++f) {
      if (Cell* c = world.GetCell(roby.iCurX, roby.iCurY - 1); v < 0 && c && c->cellInfo->IsStone())
        c->cellInfo->SetCellType(CellInfo::CellTypes::Coal, true);  // a vein instead of rock
      if (GameMngr::ins->bPaused) roby.BtnShowInfOkClick();
      host.Step();
    }
    host.SetAxes(0, 0);
    // Let a job under way end at rest.
    for (int f = 0; f < 60 * 10; ++f) {
      if (GameMngr::ins->bPaused) roby.BtnShowInfOkClick();
      if (roby.robyState == Roby::RobyStates::Ready || roby.robyState == Roby::RobyStates::Ground) break;
      host.Step();
    }
  };
  // Down four rows under the store and back.
  roby.gameObject->localPosition.x = -4;
  holdUntil(0, -1, [&] { return roby.iCurY <= -4; });
  ASSERT_LE(roby.iCurY, -4);
  US::ins->AddBomb(0);
  holdUntil(0, 1, [&] { return roby.robyState == Roby::RobyStates::Ground; });
  ASSERT_EQ(roby.robyState, Roby::RobyStates::Ground);
  // Sell at the store, doubled by a video.
  host.Step();
  click("btnAction");
  const int total = MenuMngr::ins->iCargoSellCoinTotal;
  if (total > 0) {
    click("btnCargoWatch");
    click("btnShowInfOk");
  } else {
    click("btnCargoClose");
  }
  US::ins->iCoinCount += 5000;  // a rich find, so that every upgrade is in reach
  roby.UpdateUiCoinCount();
  host.Step();
  click("btnAction");
  click("btnCargoNext");
  for (const char* b :
       {"btnStoreCargo", "btnStoreDrill", "btnStoreFuel", "btnStoreBombCapacity", "btnStoreCargo",
        "btnStoreDrill", "btnStoreFuel", "btnStoreBombCapacity", "btnStoreBombBuy", "btnStoreBombBuy"})
    click(b);
  click("btnStore_1Close");
  // Refuel at the gas station.
  roby.gameObject->localPosition.x = -9;
  host.Step();
  click("btnAction");
  click("btnGas50");
  click("btnGasStationClose");
  // Down again and a bomb at rest.
  roby.gameObject->localPosition.x = -9;
  holdUntil(0, -1, [&] { return roby.iCurY <= -3; });
  const int bx = roby.iCurX, by = roby.iCurY;
  ASSERT_EQ(roby.robyState, Roby::RobyStates::Ready)
      << bx << "," << by << " paused " << GameMngr::ins->bPaused;
  host.Step();  // the bomb button follows the state a frame later
  click("btnBomb");
  EXPECT_EQ(US::ins->GetBombCount(), 1);
  EXPECT_TRUE(world.GetCell(bx + 1, by)->cellInfo->IsEmpty());
  holdUntil(0, 1, [&] { return roby.robyState == Roby::RobyStates::Ground; });
  ASSERT_EQ(roby.robyState, Roby::RobyStates::Ground) << roby.iCurX << "," << roby.iCurY;
  // Save at home, then quit to the slot menu.
  roby.gameObject->localPosition.x = 8;
  host.Step();
  click("btnAction");
  click("btnMenuSaveOk");
  EXPECT_EQ(host.Text("txMenuInfText"), Roby::kGameSaved);
  click("btnShowInfOk");
  const int savedCoins = US::ins->iCoinCount, savedDeep = US::ins->iMaxDeep;
  const float savedFuel = US::ins->fFuelRem;
  click("btnPause");
  click("btnPauseMenuQuit");
  click("btnQuitConfirmOk");
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  EXPECT_EQ(host.Text("btnSlot1Text"), "Slot 2 - Load");
  click("btnSlot1");
  host.StepSeconds(0.5f);
  ASSERT_EQ(engine::SceneManager::Current()->Name(), "Mine");
  const US& back = *US::ins;
  EXPECT_EQ(back.iCoinCount, savedCoins);
  EXPECT_EQ(back.iCargoLevel, 2);
  EXPECT_EQ(back.iDrillLevel, 2);
  EXPECT_EQ(back.iFuelLevel, 2);
  EXPECT_EQ(back.iBombCapacityLevel, 2);
  EXPECT_EQ(back.GetBombCount(), 1);
  EXPECT_EQ(back.fFuelRem, savedFuel);
  EXPECT_EQ(back.iMaxDeep, savedDeep);
  EXPECT_EQ(back.iTutorialNo, 4);
  EXPECT_FALSE(GameMngr::ins->bPaused);                                    // no tutorial again
  EXPECT_TRUE(ParcelMngr::ins->GetCell(bx + 1, by)->cellInfo->IsEmpty());  // the blast is in the world
  EXPECT_TRUE(ParcelMngr::ins->GetCell(-4, -2)->cellInfo->IsEmpty());      // and the first shaft
}

}  // namespace
}  // namespace underdig

namespace underdig {
namespace {

// A banner that loads while the robot plays stays hidden until a menu opens,
// and one that loads during a menu shows at once.
TEST_F(SceneTest, TheBannerShowsOnlyInMenusOnceLoaded) {
  ReturningPlayer();
  ads.bannerLoadSeconds = 1;
  HeadlessHost host;
  host.LoadScene(MineScene::kName);
  FlaglyMngr::ins->sUnitId = "stand-in-unit";
  host.PointerMove({640, 400});
  host.StepSeconds(1.5f);
  EXPECT_FALSE(ads.BannerShown());  // loaded, but the robot is playing
  Roby::ins->BtnPauseClick();
  host.Step();
  EXPECT_TRUE(ads.BannerShown());
  EXPECT_TRUE(host.IsShown("adBanner"));
  Roby::ins->BtnPauseMenuResumeClick();
  host.Step();
  EXPECT_FALSE(ads.BannerShown());
  // The banner leaves the HUD's row free.
  const engine::Rect strip = host.Find("adBanner")->GetComponent<engine::UiRect>()->ScreenRect();
  const engine::Rect coins = host.Find("txCoinCountBg")->GetComponent<engine::UiRect>()->ScreenRect();
  EXPECT_LE(strip.y + strip.h, coins.y);
}

}  // namespace
}  // namespace underdig
