#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace underdig {

// A recorded run: the seed of the run's Random, the machine it ran on and,
// frame by frame, the time each frame lasted and what the host wrote into
// Input before it. Playing it from an empty data directory plays the same
// game again. Stored as short lines of text:
//
//   underdig replay 1          the format's version
//   seed 1234                  the Random's seed
//   platform desktop           desktop, android or iphone
//   screen 1280 720            Input's screen size at the start
//   scene Welcome              the scene it started in
//   dt 1.111112p-6             the frame time from here on, a hex float
//   k 20 1                     key 20 went down (m: mouse button, p: mouse
//                              position, c: controller axes, g: controller
//                              button, t: touch, s: screen size)
//   n 12                       12 frames; the events above go before the first
//   f 1.0b6cdp-6               one frame of this length, which holds from here on
//   h 0123456789abcdef ...     the recorder's state hash after the frames so far,
//                              then the hashes of its parts (none in older files)
//   end 13                     the number of frames, so a cut file is told apart
class Replay {
 public:
  static constexpr int kVersion = 1;
  static constexpr std::int64_t kMaxFrames = 100'000'000;  ///< about 19 days at 60 frames a second

  // A run of frames of one length; events go before the first of them.
  struct Step {
    float seconds = 0;
    int count = 1;
    std::vector<InputEvent> events;
    bool hasHash = false;              ///< the recorder hashed the game after this step
    std::uint64_t hash = 0;            ///< that hash
    std::vector<std::uint64_t> parts;  ///< the hash's parts as the recorder kept them; may be none
  };

  std::uint64_t seed = 0;
  RuntimePlatform platform = RuntimePlatform::Desktop;
  int width = 1280;  ///< screen pixels at the start
  int height = 720;
  std::string scene;  ///< the scene the run started in
  std::vector<Step> steps;

  // Appends one frame: the events written since the last one, then a step of seconds.
  void AddFrame(float seconds, std::vector<InputEvent> events);
  static constexpr std::size_t kMaxHashParts = 16;

  // The game's hash after the frames added so far, with the hashes of its
  // parts (at most kMaxHashParts); ends the current step.
  void AddHash(std::uint64_t hash, std::vector<std::uint64_t> parts = {});
  std::int64_t FrameCount() const;
  // Whether a run that hashes the game every every frames (0: never) does so
  // after frame, counted from 1.
  static bool HashDue(std::int64_t frame, std::int64_t every) {
    return every > 0 && frame > 0 && frame % every == 0;
  }

  std::string Write() const;
  // The replay in text; no value, with error set to a line for the player,
  // when it is not one this build can play (an unknown version says so).
  static std::optional<Replay> Read(std::string_view text, std::string& error);
};

}  // namespace underdig
