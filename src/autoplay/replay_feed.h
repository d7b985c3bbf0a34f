#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace underdig {

class Replay;

// Hands a recording to a host frame by frame: before each frame, the input
// recorded for it goes into Input and the frame's length comes back. Where
// the recording kept a hash, the game's state hash is checked once the
// frames before it have run; the first difference stops the feed.
class ReplayFeed {
 public:
  explicit ReplayFeed(const Replay& replay) : replay_(replay) {}

  // Checks a hash due now, then applies the next frame's input and gives
  // its length; none at the end or after a difference.
  std::optional<float> Next();
  // After the last frame ran: checks a hash due at the end. False on any difference.
  bool Finish();

  std::int64_t Frames() const { return frames_; }    ///< frames handed out
  std::int64_t Checked() const { return checked_; }  ///< recorded hashes that matched
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  bool CheckDue();

  const Replay& replay_;
  std::size_t step_ = 0;
  int inStep_ = 0;  ///< frames of steps_[step_] handed out
  std::int64_t frames_ = 0;
  std::int64_t checked_ = 0;
  std::string error_;
};

}  // namespace underdig
