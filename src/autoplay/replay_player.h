#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "autoplay/state_hash.h"

namespace underdig {

class Replay;

// Plays a recorded run again without a window: the recording's seed, machine
// and screen, its frame times and its input, frame by frame, from the data
// directory the services hold (empty, as the recording started). Where the
// recording kept hashes, the game's hash must match after the same frame.
class ReplayPlayer {
 public:
  struct Outcome {
    bool ok = true;
    std::string error;         ///< a line for the player when not ok
    std::int64_t frames = 0;   ///< frames played
    StateHash hash;            ///< at the end
    std::int64_t checked = 0;  ///< recorded hashes that matched
  };
  // onHash is told the frame number and hash every hashEvery frames (0: never)
  // and once at the end. Needs Services::files, settings and ads; brings its
  // own Random for the run.
  static Outcome Play(const Replay& replay, std::int64_t hashEvery,
                      const std::function<void(std::int64_t, const StateHash&)>& onHash = {});
};

}  // namespace underdig
