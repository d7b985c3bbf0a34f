/*
 * Rebuilds the conditions of a recorded run, then alternates between ReplayFeed, which supplies
 * input and frame lengths, and HeadlessHost, which runs the frames. The loop ends at the end of
 * the recording or at the first difference, and Finish tells which.
 */
#include "autoplay/replay_player.h"

#include "autoplay/replay_feed.h"
#include "platform/engine/scene_manager.h"
#include "platform/headless/headless_host.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/replay.h"
#include "platform/services.h"
#include "scenes/mine_scene.h"
#include "scenes/scenes.h"

namespace underdig {

namespace {
// Puts the services' Random back on every way out.
struct RandomScope {
  explicit RandomScope(Random& r) : old(Services::random) { Services::random = &r; }
  ~RandomScope() { Services::random = old; }
  Random* old;
};
}  // namespace

ReplayPlayer::Outcome ReplayPlayer::Play(const Replay& replay, std::int64_t hashEvery,
                                         const std::function<void(std::int64_t, const StateHash&)>& onHash) {
  Outcome out;
  Random random(replay.seed);
  // Declared after random and before the host: on return the host goes first, then the old pointer
  // comes back, and only then does random die.
  RandomScope scope(random);
  MineScene::options = {};
  RegisterScenes();
  const std::string scene = replay.scene.empty() ? FirstScene() : replay.scene;
  if (!engine::SceneManager::HasScene(scene)) {
    out.ok = false;
    out.error = "the replay starts in a scene this build does not have: " + scene;
    return out;
  }
  HeadlessHost host(replay.width, replay.height, replay.platform);
  // As a window does, the scene is built at the start of the first frame.
  engine::SceneManager::LoadScene(scene);
  ReplayFeed feed(replay);
  // Tests whether a length came back, not its value, so a frame of 0 seconds does not end the
  // loop.
  while (auto seconds = feed.Next()) {
    host.Step(*seconds);
    if (onHash && Replay::HashDue(feed.Frames(), hashEvery)) onHash(feed.Frames(), StateHash::Of());
  }
  const bool same = feed.Finish();
  out.frames = feed.Frames();
  out.checked = feed.Checked();
  if (!same) {
    out.ok = false;
    out.error = feed.Error();
  }
  out.hash = StateHash::Of();
  // The last frame can be reported twice, once in the loop and once here.
  if (onHash) onHash(out.frames, out.hash);
  return out;
}

}  // namespace underdig
