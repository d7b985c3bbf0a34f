/*
 * Plays the game headlessly and checks which sound effects follow from drilling, gained coins and
 * keys, clicks, a sale, a bomb, falling stones and rides. A test sets up cells or counters, acts
 * through the robot, the axes or a button, then calls Heard, which steps frames and lists the
 * clips that started. Heard carries its record of play serials from call to call, so a call made
 * only to pass time also keeps leftover sounds out of the next result.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/engine/audio_clip.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/scene_object.h"
#include "play_fixture.h"
#include "scenes/effect_cues.h"
#include "scenes/effect_voices.h"
#include "view/sound_mngr.h"
#include "world/cargo.h"
#include "world/options_mngr.h"

namespace underdig {
namespace {

// What the player hears as the robot works: the effects the cues start, by
// clip name, with the pan each was given.
class EffectCuesTest : public PlayTest {
 protected:
  // Takes the serials as they stand, so effects started before the test body are not counted. The
  // base fixture must have the scene up by now, since the voices are looked up in it.
  EffectCuesTest() {
    voices_ = host.Find("EffectVoices")->GetComponent<EffectVoices>();
    for (engine::AudioSource* v : voices_->listVoices) serials_[v] = v->PlaySerial();
  }
  // Steps seconds of frames and gives every effect started meanwhile.
  std::vector<std::string> Heard(float seconds) {
    std::vector<std::string> heard;
    // Rounds to whole frames at 60 a second and steps at least one: 0.6 s is 36 frames, 0.05 s is
    // 3.
    const int frames = std::max(1, static_cast<int>(seconds * 60 + 0.5f));
    for (int f = 0; f < frames; ++f) {
      host.Step();
      // A changed serial means the voice started again, even on the same clip. Looking after every
      // frame keeps the effects in order; two starts of one voice within a frame would count once.
      for (engine::AudioSource* v : voices_->listVoices)
        if (v->PlaySerial() != serials_[v]) {
          serials_[v] = v->PlaySerial();
          heard.push_back(v->clip->name);
          // Keeps the latest pan and volume for each clip name; a clip never heard reads back as
          // 0, which fails the strict pan checks.
          pans_[v->clip->name] = v->pan;
          volumes_[v->clip->name] = v->volume;
        }
    }
    return heard;
  }
  static int Count(const std::vector<std::string>& heard, const std::string& name) {
    return static_cast<int>(std::count(heard.begin(), heard.end(), name));
  }

  EffectVoices* voices_;
  std::map<engine::AudioSource*, std::uint64_t> serials_;
  std::map<std::string, float> pans_, volumes_;
};

TEST_F(EffectCuesTest, DrillBitesByMaterialThenTheMineralGoesIntoTheHold) {
  RestAt(0, -10);
  Put(-1, -10, Types::Dirt_1, Items::None, 30);
  Put(1, -10, Types::Gold, Items::None, 30);
  Put(0, -11, Types::Stone_0);
  host.SetAxes(-1, 0);
  std::vector<std::string> heard = Heard(0.6f);
  EXPECT_GE(Count(heard, "sndDrillSoil"), 2);  // a bite every 0.16 s while the cell lasts
  EXPECT_EQ(Count(heard, "sndDrillMineral"), 0);
  EXPECT_LT(pans_["sndDrillSoil"], 0.0f);  // on the left
  host.SetAxes(0, 0);
  Heard(1.5f);  // driven in and back to rest
  RestAt(0, -10);
  host.SetAxes(1, 0);
  const int before = roby().cargo->iContentCount;
  heard = Heard(1.0f);
  host.SetAxes(0, 0);
  EXPECT_GE(Count(heard, "sndDrillMineral"), 2);
  EXPECT_GT(pans_["sndDrillMineral"], 0.0f);
  EXPECT_EQ(roby().cargo->iContentCount, before + 1);
  EXPECT_EQ(Count(heard, "sndCollect"), 1);
  // Against stone the drill clanks, now and then while pushed.
  Heard(1.5f);
  RestAt(0, -10);
  host.SetAxes(0, -1);
  heard = Heard(1.0f);
  host.SetAxes(0, 0);
  EXPECT_GE(Count(heard, "sndDrillStone"), 2);
  EXPECT_LE(Count(heard, "sndDrillStone"), 3);
}

TEST_F(EffectCuesTest, CoinsKeysAButtonAndTheSwitch) {
  us().iCoinCount += 25;
  // Compares the whole list: a gain of 25 coins is one sound, not 25, with nothing else beside it.
  EXPECT_EQ(Heard(0.1f), std::vector<std::string>{"sndCoins"});
  us().iGoldKeyCount += 1;
  EXPECT_EQ(Heard(0.1f), std::vector<std::string>{"sndKey"});
  ASSERT_TRUE(host.ClickButton("btnPause"));
  EXPECT_EQ(Count(Heard(0.1f), "sndClick"), 1);
  roby().BtnPauseMenuResumeClick();
  Heard(0.5f);
  // The player's effects volume scales them.
  ASSERT_NE(OptionsMngr::ins, nullptr);
  EXPECT_EQ(volumes_["sndCoins"], 1.0f);
  OptionsMngr::ins->fFxVolume = 0.5f;
  us().iCoinCount += 25;
  EXPECT_EQ(Heard(0.1f), std::vector<std::string>{"sndCoins"});
  EXPECT_EQ(volumes_["sndCoins"], 0.5f);
  OptionsMngr::ins->fFxVolume = 1;
  SoundMngr::UpdateSoundFxSwitch();  // effects off: nothing plays
  ASSERT_FALSE(SoundMngr::IsSoundFx());
  us().iCoinCount += 25;
  EXPECT_TRUE(Heard(0.1f).empty());
  SoundMngr::UpdateSoundFxSwitch();
}

TEST_F(EffectCuesTest, TheStoreBuyingTheHoldRingsUp) {
  roby().cargo->AddMineral(Types::Coal);
  roby().gameObject->localPosition.x = -4;  // at the store
  Heard(0.1f);
  ASSERT_TRUE(host.ClickButton("btnAction"));
  Heard(0.5f);
  ASSERT_TRUE(host.ClickButton("btnCargoSell"));
  const std::vector<std::string> heard = Heard(0.2f);
  EXPECT_EQ(Count(heard, "sndSale"), 1);
  EXPECT_EQ(Count(heard, "sndCoins"), 0);
}

TEST_F(EffectCuesTest, ABombHissesThenBlasts) {
  RestAt(0, -10);
  us().AddBomb(1);
  roby().BtnBombClick();
  const std::vector<std::string> heard = Heard(0.6f);
  ASSERT_EQ(Count(heard, "sndFuse"), 1);
  ASSERT_EQ(Count(heard, "sndBlast"), 1);
  // Position in the list is the order of starting. The ASSERTs above matter: with no blast, find
  // would give end() and this comparison would still pass.
  EXPECT_LT(std::find(heard.begin(), heard.end(), "sndFuse"),
            std::find(heard.begin(), heard.end(), "sndBlast"));
}

TEST_F(EffectCuesTest, StonesThudWhereTheyLandAndCrushTheRobot) {
  RestAt(0, -10);
  // An opened cell with a stone above it at -9 and a stone floor at -11. The falling check is
  // given the opened cell, not the stone that is to drop into it.
  Put(5, -10, Types::Dirt_Bg);
  Put(5, -9, Types::Stone_0);
  Put(5, -11, Types::Stone_1);
  ParcelMngr::ins->CheckCellForFalling(CellAt(5, -10), false);
  std::vector<std::string> heard = Heard(2.7f);
  EXPECT_EQ(Count(heard, "sndStoneLand"), 1);
  EXPECT_GT(pans_["sndStoneLand"], 0.3f);  // five cells to the right
  EXPECT_EQ(Count(heard, "sndCrush"), 0);
  // Now the stone hangs over the robot's own cell, so its fall must be heard as a crush and not as
  // a thud.
  Put(0, -9, Types::Stone_0);
  ParcelMngr::ins->CheckCellForFalling(CellAt(0, -10), false);
  heard = Heard(2.7f);
  EXPECT_EQ(Count(heard, "sndCrush"), 1);
  EXPECT_EQ(Count(heard, "sndStoneLand"), 0);
}

TEST_F(EffectCuesTest, ATubeRideAndATeleport) {
  roby().gameObject->localPosition.x = 2;  // over the sample tube
  host.SetAxes(0, -1);
  EXPECT_EQ(Count(Heard(0.05f), "sndTube"), 1);
  host.SetAxes(0, 0);
  EXPECT_EQ(Count(Heard(0.5f), "sndTube"), 0) << "one whoosh as the ride begins";
  RestAt(7, -30);
  us().iTeleportStoneCount = 5;
  Heard(0.2f);
  ASSERT_TRUE(host.ClickButton("btnTeleport"));
  Heard(0.5f);
  ASSERT_TRUE(host.ClickButton("btnTeleportBasePoint0"));
  EXPECT_EQ(Count(Heard(0.5f), "sndTeleport"), 1);
}

}  // namespace
}  // namespace underdig
