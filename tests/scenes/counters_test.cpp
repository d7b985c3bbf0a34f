/*
 * Runs a table of plays, each leaving one counter at the largest int, and checks the counter reads
 * exactly that. The cases run in table order on one scene, so what one leaves behind (coins, best
 * sale, robot state) is still there for the next unless its play sets it again. Finds go through
 * one shared cell, with a fixed random source behind them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>
#include <string>

#include "platform/random.h"
#include "play_fixture.h"
#include "robot/roby.h"
#include "ui/menu_mngr.h"
#include "world/us.h"

namespace underdig {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();

// Every draw answers its lower bound, so the amounts found are known.
struct LowestRandom : Random {
  int Range(int a, int) override { return a; }
  float Range(float a, float) override { return a; }
};

class CountersTest : public PlayTest {
 protected:
  // The base is built before draws, and draws before this body, so the pointer set here is to a
  // finished object.
  CountersTest() { Services::random = &draws; }
  MenuMngr& menus() { return *MenuMngr::ins; }
  // Opens the cell at (30, -20) holding `item`, as drilling does.
  void Dig(Items item) {
    // Put comes first because the cases share this one cell: it replaces what an earlier dig left
    // there.
    Put(30, -20, Types::Dirt_0, item);
    roby().AfterDig(CellAt(30, -20), true, false);
  }
  LowestRandom draws;
};

// What play adds to a counter near the end of int (values a store may hold
// back, a billion, and what play grows from them) stops there; plain int
// additions overflowed, which the sanitizer stops at.
TEST_F(CountersTest, WhatPlayAddsStopsAtTheEndOfInt) {
  // Both functions are called from the loop, not while the table is built, so counter reads the
  // value after its play.
  struct Case {
    const char* name;
    std::function<void()> play;
    std::function<int()> counter;
  };
  const Case cases[] = {
      {"a bank video",
       [&] {
         // 2,000,000,000 + 1,000,000,000 passes the limit of 2,147,483,647, so the sum has to stop
         // there.
         us().iCoinCount = 2'000'000'000;
         us().iBankVideoReward = 1'000'000'000;
         roby().ChangeRobyState(States::MenuBank);
         roby().VideoFinished();
       },
       [&] { return us().iCoinCount; }},
      {"a sale",
       [&] {
         us().iCoinCount = 2'000'000'000;
         menus().SellCargo(1'000'000'000);
       },
       [&] { return us().iCoinCount; }},
      {"a sale doubled by a video",
       [&] {
         us().iCoinCount = 0;
         roby().ChangeRobyState(States::MenuStore);
         // Set after the store state is entered, since showing the store works out this total too.
         // Doubled it would be 3,000,000,000; the message keeps the undoubled figure and caps the
         // result.
         menus().iCargoSellCoinTotal = 1'500'000'000;
         roby().VideoFinished();
         EXPECT_EQ(host.Text("txMenuInfText"),
                   "Cargo sold and earned 1500000000 x 2 = " + std::to_string(kMax) + " coins");
       },
       [&] { return us().iBestSale; }},
      {"a chest's coins",
       [&] {
         us().iCoinCount = 2'000'000'000;
         // The chest must bring at least 147,483,647 coins to reach the limit, so the case relies
         // on its amount growing with iBestSale.
         us().iBestSale = 1'000'000'000;
         us().iGoldKeyCount = 1;
         Dig(Items::GoldChest);
       },
       [&] { return us().iCoinCount; }},
      {"a chest's stones",
       [&] {
         us().iTeleportStoneCount = kMax;
         us().iGoldKeyCount = 1;
         Dig(Items::GoldChest);
       },
       [&] { return us().iTeleportStoneCount; }},
      {"a coin bag",
       [&] {
         us().iCoinCount = kMax - 1;
         us().iBestSale = 1'000'000'000;
         Dig(Items::CoinBag);
       },
       [&] { return us().iCoinCount; }},
      {"a gold teleport stone",
       [&] {
         // Starting one short, the stone must add something to pass; the key cases start at the
         // limit and only show that it holds.
         us().iTeleportStoneCount = kMax - 1;
         Dig(Items::TeleportStoneGold);
       },
       [&] { return us().iTeleportStoneCount; }},
      {"a gold key",
       [&] {
         us().iGoldKeyCount = kMax;
         Dig(Items::GoldKey);
       },
       [&] { return us().iGoldKeyCount; }},
      {"a silver key",
       [&] {
         us().iSilverKeyCount = kMax;
         Dig(Items::SilverKey);
       },
       [&] { return us().iSilverKeyCount; }},
      {"the hold's worth",
       [&] {
         us().listMineralLock[static_cast<size_t>(Types::Spectralite)] = false;
         // A billion pieces pass the limit at any price of 3 or more.
         roby().cargo->listMinerals[static_cast<size_t>(Types::Spectralite)] = 1'000'000'000;
         menus().ShowStoreMenu();
       },
       [&] { return menus().iCargoSellCoinTotal; }},
      {"a cargo upgrade",
       [&] {
         us().iCargoLevel = kMax;
         us().iCoinCount = kMax;
         menus().BtnCargoUpgradeClick();
       },
       [&] { return us().iCargoLevel; }},
      {"a drill upgrade",
       [&] {
         us().iDrillLevel = kMax;
         // Filled again, as the cargo upgrade may have spent from it.
         us().iCoinCount = kMax;
         menus().BtnDrillUpgradeClick();
       },
       [&] { return us().iDrillLevel; }},
      {"the deepest row", [&] { roby().UpdateCurPos(0, -3e9f); }, [&] { return us().iMaxDeep; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.play();
    // Exact equality fails both a wrapped sum, which would be negative, and one that stops short.
    EXPECT_EQ(c.counter(), kMax);
  }
}

}  // namespace
}  // namespace underdig
