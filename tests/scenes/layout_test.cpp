/*
 * Walks the game's screens on a headless host and fails when the layout check reports a problem on
 * one of them. The fixture stores the UI scale under test before a scene is loaded. For each
 * window size the test visits the welcome scene first, then loads the mine scene on a second host.
 * There a table of open and close actions runs in order on that one host, so each row starts from
 * the state the row before it left.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/scene_manager.h"
#include "platform/engine/ui_layout.h"
#include "platform/headless/headless_host.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "scenes/welcome_scene.h"
#include "ui/input_mngr.h"
#include "ui/menu_anim.h"
#include "ui/menu_mngr.h"
#include "ui/settings_mngr.h"
#include "world/options_mngr.h"
#include "world/parcel_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

struct Window {
  int w, h;
};
// Width over height runs from about 2.37 (2560x1080) down to 0.5625 (720x1280), so both very wide
// and upright windows are tried.
const Window kWindows[] = {{800, 600},   {1280, 720}, {1920, 1080}, {3840, 2160},
                           {2560, 1080}, {720, 1280}, {600, 800}};

// Each UI scale the settings page offers, on every window.
class LayoutTest : public SceneTest, public ::testing::WithParamInterface<int> {
 protected:
  LayoutTest() {
    ReturningPlayer();
    MineScene::options.arrows = true;  // laid out as on a phone
    settings.SetInt("opt_iUiScale", GetParam());
    settings.Commit();
  }
  void Expect(HeadlessHost& host, const Window& win, const std::string& what) {
    // Menus need time to come in; measured at once, they could still be moving.
    host.StepSeconds(0.5f);
    const auto problems = engine::LayoutProblems(*engine::SceneManager::Current(), static_cast<float>(win.w),
                                                 static_cast<float>(win.h));
    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    // An EXPECT, not an ASSERT: one bad screen is reported and the walk goes on to the rest.
    EXPECT_TRUE(problems.empty()) << win.w << "x" << win.h << " at " << GetParam() << "% " << what << ":"
                                  << all;
  }
};

TEST_P(LayoutTest, EveryScreenFitsEveryWindow) {
  for (const Window& win : kWindows) {
    {
      HeadlessHost host(win.w, win.h);
      host.LoadScene(WelcomeScene::kName);
      Expect(host, win, "slots");
      host.ClickButton("btnSlotRecords0");
      Expect(host, win, "slot records");
      host.ClickButton("btnRecordsClose");
      Expect(host, win, "slots again");
      ASSERT_NE(SettingsMngr::ins, nullptr);
      SettingsMngr::ins->ShowSettings(host.Find("maSlot"));
      Expect(host, win, "settings");
      SettingsMngr::ins->BtnControlsClick();
      Expect(host, win, "controls");
    }
    HeadlessHost host(win.w, win.h);
    host.LoadScene(MineScene::kName);
    Expect(host, win, "play");
    Roby& roby = *Roby::ins;
    MenuMngr& menus = *MenuMngr::ins;
    // The lambdas capture this pass's host and menus by reference, so the table must not outlive
    // the loop body. Row order matters: "pause" has an empty close, and the settings, controls and
    // quit rows run with that menu still open.
    struct Screen {
      const char* name;
      std::function<void()> open, close;
    } screens[] = {
        {"gas", [&] { menus.ShowGasMenu(); }, [&] { menus.HideGasMenu(); }},
        {"store", [&] { menus.ShowStoreMenu(); }, [&] { menus.HideCargoMenu(); }},
        {"cargo", [&] { menus.ShowCargoMenu(); }, [&] { menus.HideCargoMenu(); }},
        {"upgrades",
         [&] {
           menus.ShowStoreMenu();
           menus.BtnCargoNextClick();
         },
         [&] { menus.HideStore_1(); }},
        {"save", [&] { menus.ShowSaveMenu(); }, [&] { menus.HideSaveMenu(); }},
        {"bank", [&] { menus.ShowBankMenu(); }, [&] { menus.HideBankMenu(); }},
        {"pause", [&] { menus.ShowPauseMenu(); }, [&] {}},
        {"settings", [&] { SettingsMngr::ins->ShowSettings(menus.maPause->gameObject); },
         [&] { SettingsMngr::ins->BtnSettingsCloseClick(); }},
        {"controls",
         [&] {
           SettingsMngr::ins->ShowSettings(menus.maPause->gameObject);
           // The settings page gets time to come in before its controls button is used.
           host.StepSeconds(0.4f);
           SettingsMngr::ins->BtnControlsClick();
         },
         [&] {
           SettingsMngr::ins->BtnControlsBackClick();
           SettingsMngr::ins->BtnSettingsCloseClick();
         }},
        {"quit", [&] { menus.ShowQuitConfirmMenu(); },
         [&] {
           menus.HideQuitConfirmMenu();
           // Closes the menu that the "pause" row opened, so the later rows start from plain play.
           menus.HidePauseMenu();
         }},
        {"information", [&] { roby.ShowInformation(Roby::kTutorial2, true); },
         [&] { roby.BtnShowInfOkClick(); }},
        {"teleport", [&] { roby.BtnTeleportToHomeClick(); }, [&] { roby.BtnTeleportBaseCloseClick(); }},
        {"map",
         [&] {
           roby.BtnMapClick();
           // Opened from the surface, the map has no cell selected; choosing one brings up the
           // cell menu, so that is measured too.
           InputMngr::ins->MapSetSelectedCell(ParcelMngr::ins->GetCell(0, -3), 0, -3);
         },
         [&] { roby.BtnMapClick(); }},
        {"records",
         [&] {
           roby.BtnPauseClick();
           host.StepSeconds(0.5f);
           host.ClickButton("btnPauseRecords");
         },
         [&] {
           host.ClickButton("btnRecordsClose");
           host.StepSeconds(0.5f);
           roby.BtnPauseMenuResumeClick();
         }},
        {"toast",
         [&] {
           // The longest name; the ones before are earned already.
           for (int i = 0; i < 16; ++i) US::ins->records.Earn(i);
           US::ins->records.iCoinsEarned = 100'000;
           // The count was written straight into the record, so a frame must run before the game
           // can react to it.
           host.Step();
         },
         [&] { host.StepSeconds(4); }},
    };
    for (const Screen& s : screens) {
      s.open();
      Expect(host, win, s.name);
      s.close();
      // Lets the closed screen leave, so it isn't measured together with the next one.
      host.StepSeconds(0.5f);
    }
  }
}

// One test per scale step, each covering all the windows.
INSTANTIATE_TEST_SUITE_P(UiScales, LayoutTest, ::testing::ValuesIn(OptionsMngr::listUiScaleSteps));

}  // namespace
}  // namespace underdig
