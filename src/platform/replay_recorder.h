#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/replay.h"

namespace underdig {

// Records a run while it is played: taps Input for the host's writes and
// closes a frame whenever the host is about to step the engine. Only one
// records at a time; the tap goes with it.
class ReplayRecorder {
 public:
  // The game's state hash, which a replay checks it meets again, then the
  // hashes of its parts, which name the part a replay parts in.
  using HashOfGame = std::function<std::vector<std::uint64_t>()>;
  // A recording hashes the game every this many frames, so a replay tells where it parted.
  static constexpr std::int64_t kHashEvery = 600;

  // Starts from Input as it stands (machine, screen size); seed is the run's
  // Random's. With hash, every hashEvery frames the game's hash goes in
  // before the next frame.
  ReplayRecorder(std::uint64_t seed, std::string scene, HashOfGame hash = {},
                 std::int64_t hashEvery = kHashEvery);
  ~ReplayRecorder();
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // The host is about to step a frame of seconds: what it wrote since the
  // last frame goes before it.
  void EndFrame(float seconds);
  // The game's hash after the frames so far, with its parts.
  void AddHash(std::uint64_t hash, std::vector<std::uint64_t> parts = {}) {
    replay_.AddHash(hash, std::move(parts));
  }
  std::int64_t Frames() const { return frames_; }
  const Replay& Result() const { return replay_; }

 private:
  Replay replay_;
  std::vector<InputEvent> pending_;
  HashOfGame hash_;
  std::int64_t hashEvery_;
  std::int64_t frames_ = 0;
};

}  // namespace underdig
