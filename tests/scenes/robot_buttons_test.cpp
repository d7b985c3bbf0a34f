#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/reelo_ads_mngr.h"
#include "game/game_mngr.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_rect.h"
#include "play_fixture.h"
#include "robot/roby.h"
#include "scenes/mine_scene.h"
#include "ui/menu_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

using Button = Roby::Button;
using States = Roby::RobyStates;

// What lies over the robot's state when a handler is called.
enum class Over { Nothing, Rescue, Information, QuitConfirm, TeleportBase };

const char* Name(Over o) {
  switch (o) {
    case Over::Nothing:
      return "nothing";
    case Over::Rescue:
      return "a pending rescue";
    case Over::Information:
      return "the information dialog";
    case Over::QuitConfirm:
      return "the quit confirmation";
    default:
      return "the teleport menu";
  }
}

// Everything a robot button can change.
struct Look {
  Roby::RobyStates state, last;
  bool paused, drill, information, quitConfirm, teleportBase;
  int bombs, coins;
  std::string pendingScene;
  bool operator==(const Look&) const = default;
};

class RobotButtonsTest : public PlayTest {
 protected:
  RobotButtonsTest() {
    ads.outcome = OfflineAds::Outcome::NotReady;  // a video fails at once, so its button shows at once
    RestAt(4, -15);
  }
  MenuMngr& menus() { return *MenuMngr::ins; }
  Look Now() {
    return {roby().robyState,
            roby().lastRobyState,
            Paused(),
            roby().bDrillEnabled,
            menus().IsInformationOpen(),
            menus().IsQuitConfirmOpen(),
            menus().IsTeleportBaseOpen(),
            us().GetBombCount(),
            us().iCoinCount,
            engine::SceneManager::PendingScene()};
  }
  // The robot in `state` as the game gets there: a menu pauses, play at rest
  // does not; the robot is at the gas station on the surface, else in a
  // passage underground.
  void Enter(States state, Over over) {
    menus().StartGame();  // every panel down
    roby().bRescueAfterUpdate = false;
    const bool surface = state == States::Ground;
    roby().gameObject->localPosition =
        surface ? engine::Vec3{-9, roby().fGroundY, 0} : engine::Vec3{4, -15, 0};
    roby().UpdateCurPos(roby().gameObject->localPosition.x, roby().gameObject->localPosition.y);
    roby().buildingCurrent = surface ? Roby::BuildingTypes::Gas : Roby::BuildingTypes::None;
    roby().ChangeRobyState(state);
    roby().lastRobyState = surface ? States::Ground : States::Ready;
    GameMngr::ins->bPaused = state >= States::Map;
    us().iCoinCount = 1000;
    us().iBombCapacityLevel = 3;
    us().AddBomb(1 - us().GetBombCount());
    ReeloAdsMngr::ins->fTimeToNextAds = 100;            // the bank's OK only closes
    engine::SceneManager::LoadScene(MineScene::kName);  // no quit asked for yet
    switch (over) {
      case Over::Rescue:
        roby().SetRescueFlag();
        break;
      case Over::Information:
        roby().ShowInformation("Good luck", false);
        break;
      case Over::QuitConfirm:
        menus().ShowQuitConfirmMenu();
        break;
      case Over::TeleportBase:
        menus().ShowTeleportBaseMenu(false);
        GameMngr::ins->bPaused = true;
        break;
      default:
        break;
    }
  }
};

constexpr States kAllStates[] = {States::Ground,
                                 States::Ready,
                                 States::DigLeft,
                                 States::DigRight,
                                 States::DigTop,
                                 States::DigBottom,
                                 States::MineDriveLeft,
                                 States::MineDriveRight,
                                 States::MineDriveBottom,
                                 States::MineDriveTop,
                                 States::Map,
                                 States::MenuSave,
                                 States::MenuGas,
                                 States::MenuCargo,
                                 States::MenuStore,
                                 States::MenuBank,
                                 States::Tutorial,
                                 States::MenuPause,
                                 States::BombExplodeAnim};
bool Play(States s) { return s <= States::MineDriveTop; }

struct Handler {
  const char* name;
  std::function<void(Roby&)> press;
  // Where it acts: which states, and what must lie over them.
  std::function<bool(States, Over)> acts;
};

// Every robot button in every state, with every panel over it: a handler acts
// exactly where the screen offers its button, and changes nothing elsewhere.
TEST_F(RobotButtonsTest, EachHandlerActsOnlyWhereItsButtonIsOffered) {
  auto inPlayAtRest = [](States s, Over o) { return Play(s) && o == Over::Nothing; };
  auto in = [](std::vector<States> states, Over over = Over::Nothing) {
    return [states, over](States s, Over o) {
      if (o != over) return false;
      for (States t : states)
        if (t == s) return true;
      return false;
    };
  };
  const Handler handlers[] = {
      {"BtnActionClick", [](Roby& r) { r.BtnActionClick(); }, in({States::Ground})},
      {"BtnDrillClick", [](Roby& r) { r.BtnDrillClick(); }, inPlayAtRest},
      {"BtnBombClick", [](Roby& r) { r.BtnBombClick(); }, in({States::Ready})},
      {"BombBuyClick", [](Roby& r) { r.BombBuyClick(); }, in({States::MenuStore})},
      {"BtnCargoClick", [](Roby& r) { r.BtnCargoClick(); }, inPlayAtRest},
      {"BtnMapClick", [](Roby& r) { r.BtnMapClick(); }, in({States::Ground, States::Ready, States::Map})},
      {"BtnPauseClick", [](Roby& r) { r.BtnPauseClick(); }, inPlayAtRest},
      {"BtnTeleportToHomeClick", [](Roby& r) { r.BtnTeleportToHomeClick(); }, inPlayAtRest},
      {"BtnShowInfOkClick", [](Roby& r) { r.BtnShowInfOkClick(); },
       [](States, Over o) { return o == Over::Information; }},
      {"BtnMenuSaveOk", [](Roby& r) { r.BtnMenuSaveOk(); }, in({States::MenuSave})},
      {"BtnMenuSaveCancel", [](Roby& r) { r.BtnMenuSaveCancel(); }, in({States::MenuSave})},
      {"BtnGasStationCloseClick", [](Roby& r) { r.BtnGasStationCloseClick(); }, in({States::MenuGas})},
      {"BtnStore_1CloseClick", [](Roby& r) { r.BtnStore_1CloseClick(); }, in({States::MenuStore})},
      {"BtnCargoCloseClick", [](Roby& r) { r.BtnCargoCloseClick(); },
       in({States::MenuCargo, States::MenuStore})},
      {"BtnCargoWatchVideoClick", [](Roby& r) { r.BtnCargoWatchVideoClick(); }, in({States::MenuStore})},
      {"BtnBankOkClick", [](Roby& r) { r.BtnBankOkClick(); }, in({States::MenuBank})},
      {"BtnBankCancelClick", [](Roby& r) { r.BtnBankCancelClick(); }, in({States::MenuBank})},
      {"BtnPauseMenuResumeClick", [](Roby& r) { r.BtnPauseMenuResumeClick(); }, in({States::MenuPause})},
      {"BtnPauseMenuQuitClick", [](Roby& r) { r.BtnPauseMenuQuitClick(); }, in({States::MenuPause})},
      {"BtnQuitConfirmOkClick", [](Roby& r) { r.BtnQuitConfirmOkClick(); },
       in({States::MenuPause}, Over::QuitConfirm)},
      {"BtnQuitConfirmCancelClick", [](Roby& r) { r.BtnQuitConfirmCancelClick(); },
       in({States::MenuPause}, Over::QuitConfirm)},
      {"BtnTeleportBaseTeleportClick", [](Roby& r) { r.BtnTeleportBaseTeleportClick(0); },
       [](States s, Over o) { return Play(s) && o == Over::TeleportBase; }},
      {"BtnTeleportBaseCloseClick", [](Roby& r) { r.BtnTeleportBaseCloseClick(); },
       [](States s, Over o) { return Play(s) && o == Over::TeleportBase; }},
  };
  for (const Handler& h : handlers) {
    for (States s : kAllStates) {
      for (Over o : {Over::Nothing, Over::Rescue, Over::Information, Over::QuitConfirm, Over::TeleportBase}) {
        if (o == Over::Rescue && !Play(s)) continue;  // a rescue is only ever set off in play
        SCOPED_TRACE(std::string(h.name) + " in state " + std::to_string(static_cast<int>(s)) + " under " +
                     Name(o));
        Enter(s, o);
        const Look before = Now();
        h.press(roby());
        EXPECT_EQ(Now() != before, h.acts(s, o));
      }
    }
  }
}

// The fault a shortcut would have reached: the teleport menu over the gas
// station, whose closer then waited for a state the jump had left.
TEST_F(RobotButtonsTest, TheTeleportButtonDoesNotOpenOverTheGasStation) {
  roby().gameObject->localPosition = {-9, roby().fGroundY, 0};
  roby().ChangeRobyState(States::Ground);
  host.Step();
  ASSERT_TRUE(host.ClickButton("btnAction"));
  host.StepSeconds(0.5f);
  ASSERT_EQ(roby().robyState, States::MenuGas);
  us().iTeleportStoneCount = 10;
  roby().BtnTeleportToHomeClick();
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maTeleportBase"));
  // Nor can the teleport menu's own buttons unpause the gas station.
  roby().BtnTeleportBaseCloseClick();
  EXPECT_TRUE(Paused());
  ASSERT_TRUE(host.ClickButton("btnGasStationClose"));
  host.StepSeconds(0.5f);
  EXPECT_EQ(roby().robyState, States::Ground);
  EXPECT_FALSE(Paused());
  EXPECT_FALSE(host.IsShown("maGasStation"));
}

// "More Games" shows only when the build names the sibling game's page; else
// Records takes the whole row, as wide as the buttons above it.
TEST_F(RobotButtonsTest, MoreGamesShowsOnlyWithAPageToOpen) {
  auto rectOf = [this](const char* name) {
    return host.Find(name)->GetComponent<engine::UiRect>()->ScreenRect();
  };
  for (const char* url : {"", "https://example.com/sibling"}) {
    us().sBrimvaleUrl_1 = url;
    roby().BtnPauseClick();
    host.StepSeconds(0.5f);
    const bool offered = *url != 0;
    EXPECT_EQ(host.IsShown("btnDownloadBrimvale"), offered) << url;
    const engine::Rect resume = rectOf("btnPauseMenuResume"), records = rectOf("btnPauseRecords");
    EXPECT_NEAR(records.x, resume.x, 0.5f) << url;
    if (offered) {
      const engine::Rect more = rectOf("btnDownloadBrimvale");
      EXPECT_NEAR(more.x + more.w, resume.x + resume.w, 0.5f);
      EXPECT_GT(more.x, records.x + records.w);
    } else {
      EXPECT_NEAR(records.w, resume.w, 0.5f);
    }
    roby().BtnPauseMenuResumeClick();
    host.StepSeconds(0.5f);
  }
}

}  // namespace
}  // namespace underdig
