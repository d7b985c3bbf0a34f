#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "autoplay/bot.h"
#include "autoplay/replay_player.h"
#include "autoplay/state_hash.h"
#include "platform/engine/scene_manager.h"
#include "platform/headless/headless_host.h"
#include "platform/replay.h"
#include "platform/replay_recorder.h"
#include "sandbox.h"
#include "scenes/scenes.h"

namespace underdig {
namespace {

// The bot plays seconds of a new game while a recorder keeps the run.
Replay RecordBot(std::uint64_t seed, double seconds, StateHash& end) {
  Sandbox box(seed);
  HeadlessHost host;
  ReplayRecorder recorder(
      seed, FirstScene(), [] { return StateHash::Of().WholeAndParts(); }, 300);
  host.beforeStep = [&](float s) { recorder.EndFrame(s); };
  engine::SceneManager::LoadScene(FirstScene());
  Bot bot(host, seed);
  EXPECT_TRUE(bot.Play(seconds)) << bot.Problem();
  host.beforeStep = nullptr;
  end = StateHash::Of();
  recorder.AddHash(end.Whole(), end.PartList());
  return recorder.Result();
}

TEST(ReplayRunTest, ARecordedRunReplaysToTheSameHashes) {
  StateHash recorded;
  const Replay run = RecordBot(11, 40, recorded);
  std::string error;
  const auto read = Replay::Read(run.Write(), error);
  ASSERT_TRUE(read) << error;
  Sandbox box(999);  // the player brings the recording's own seed
  const auto outcome = ReplayPlayer::Play(*read, 0);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.frames, run.FrameCount());
  std::int64_t hashes = 0;
  for (const Replay::Step& s : run.steps) hashes += s.hasHash;
  EXPECT_GE(hashes, run.FrameCount() / 300);
  EXPECT_EQ(outcome.checked, hashes);
  EXPECT_EQ(outcome.hash, recorded);
}

TEST(ReplayRunTest, AReplayThatPartsFromItsRecordingSaysWhere) {
  StateHash recorded;
  Replay run = RecordBot(12, 20, recorded);
  // One frame of the slot's tap goes missing: the game never starts.
  for (Replay::Step& s : run.steps)
    if (!s.events.empty()) s.events.clear();
  Sandbox box;
  const auto outcome = ReplayPlayer::Play(run, 0);
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("after frame 300 the "), std::string::npos) << outcome.error;
  EXPECT_NE(outcome.error.find(" differs: the game has "), std::string::npos) << outcome.error;
  EXPECT_LE(outcome.frames, 301);
}

// A recording whose one part after some frame is not what the game gives
// there: the replay names that part, with the game's value and the
// recording's; the first part that differs, when several do.
TEST(ReplayRunTest, APartingReplayNamesThePartWithBothValues) {
  StateHash recorded;
  const Replay run = RecordBot(13, 12, recorded);
  // The step after which the second hash was kept: frame 600.
  std::size_t second = 0;
  for (std::size_t i = 0, seen = 0; i < run.steps.size() && seen < 2; ++i)
    if (run.steps[i].hasHash && ++seen == 2) second = i;
  ASSERT_GT(second, 0u);
  ASSERT_EQ(run.steps[second].parts.size(), StateHash::kPartCount);
  for (std::size_t part = 0; part < StateHash::kPartCount; ++part) {
    SCOPED_TRACE(StateHash::PartName(part));
    Replay changed = run;
    Replay::Step* step = &changed.steps[second];
    const std::uint64_t truth = step->parts[part];
    step->hash ^= 1;
    step->parts[part] ^= 0xff;
    for (std::size_t later = part + 1; later < StateHash::kPartCount; ++later) step->parts[later] ^= 1;
    Sandbox box;
    const auto outcome = ReplayPlayer::Play(changed, 0);
    EXPECT_FALSE(outcome.ok);
    const std::string expected = "after frame 600 the " + std::string(StateHash::PartName(part)) +
                                 " differs: the game has " + StateHash::Hex(truth) +
                                 " where the recording has " + StateHash::Hex(truth ^ 0xff);
    EXPECT_EQ(outcome.error, expected);
  }
}

// A few minutes of play recorded by the bot (scripts/record-run.sh makes it
// again): digging, selling, upgrades, tubes, favourites, teleports, bombs,
// saves, quitting and reloading. Anything that changes how the game plays
// changes a hash here; when the change is meant, record the run again.
TEST(ReplayRunTest, TheRecordedRunStillPlaysTheSame) {
  const auto file = std::filesystem::path(__FILE__).parent_path() / "data" / "run.replay";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const auto run = Replay::Read(text.str(), error);
  ASSERT_TRUE(run) << error;
  EXPECT_GE(run->FrameCount(), 5 * 60 * 60);
  Sandbox box;
  const auto outcome = ReplayPlayer::Play(*run, 0);
  EXPECT_TRUE(outcome.ok) << outcome.error << "\nIf the change of play is meant, run scripts/record-run.sh";
  EXPECT_GT(outcome.checked, 30);
}

}  // namespace
}  // namespace underdig
