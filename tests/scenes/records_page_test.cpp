#include "scenes/records_page.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/scene_object.h"
#include "platform/engine/ui_button.h"
#include "platform/engine/ui_focus.h"
#include "play_fixture.h"
#include "world/achievements.h"
#include "world/us.h"

namespace underdig {
namespace {

using RecordsPageTest = PlayTest;

// The pause menu's Records by keys and a controller alone: the page shows
// the game's own figures as they stand (unsaved play too), a badge pressed
// tells what earns it, and B goes back to the pause menu.
TEST_F(RecordsPageTest, OpenedFromThePauseMenuByKeysAndClosedByAController) {
  us().records.iDeepestRow = 1234;
  us().records.iCoinsEarned = 5'000'000;
  us().records.iChestsOpened = 3;
  us().records.iChestsByBomb = 1;
  us().records.listMineralsDug[0] = 12;
  us().iBestSale = 640;
  host.TapKey(Key::P);
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.IsShown("maPause"));
  // Down the menu to Records (alone in its row, or on the left beside More Games).
  for (int i = 0; i < 5 && FocusedName() != "btnPauseRecords"; ++i) host.TapKey(Key::Down);
  if (FocusedName() == "btnDownloadBrimvale") host.TapKey(Key::Left);
  ASSERT_EQ(FocusedName(), "btnPauseRecords");
  host.TapKey(Key::Enter);
  host.StepSeconds(0.5f);
  ASSERT_TRUE(host.IsShown("maRecords"));
  EXPECT_FALSE(host.IsShown("maPause"));
  EXPECT_EQ(host.Text("txRecordsTitle"), "Records");
  const auto lines = RecordsPage::Lines(us().records, us().iBestSale);
  EXPECT_EQ(lines[0].second, "-1,234");
  EXPECT_EQ(host.Text("txRecordValue2"), "5,000,000");
  EXPECT_EQ(host.Text("txRecordValue4"), "640");
  EXPECT_EQ(host.Text("txRecordValue9"), "3 (1 by bomb)");
  EXPECT_EQ(host.Text("txRecordMineral0"), "12");
  // Earned while the page was closed: the depth badges up to -1000 show in colour.
  for (int i : {4, 5, 6, 7}) EXPECT_TRUE(us().records.Earned(i)) << i;
  EXPECT_EQ(FocusedName(), "btnRecordsClose");
  host.TapKey(Key::Up);
  const std::string badge = FocusedName();
  ASSERT_EQ(badge.rfind("btnBadge", 0), 0u) << badge;
  const int i = std::stoi(badge.substr(8));
  host.TapKey(Key::Enter);
  const Achievements::Achievement& a = Achievements::List()[static_cast<size_t>(i)];
  EXPECT_EQ(host.Text("txBadgeCondition"), a.condition);
  EXPECT_EQ(host.Text("txBadgeName").rfind(a.name, 0), 0u);
  host.TapPad(PadButton::B);
  host.StepSeconds(0.5f);
  EXPECT_FALSE(host.IsShown("maRecords"));
  EXPECT_TRUE(host.IsShown("maPause"));
  EXPECT_EQ(roby().robyState, States::MenuPause);
}

}  // namespace
}  // namespace underdig
