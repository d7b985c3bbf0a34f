/*
 * Walks a recording one frame at a time, putting events into Input and comparing state hashes on
 * the way. A step covers one or more frames, and its hash can be judged only after the host has
 * run its last one. So Next opens with the check left over from the call before, and Finish makes
 * the check that no further Next would.
 */
#include "autoplay/replay_feed.h"

#include <string>
#include <vector>

#include "autoplay/state_hash.h"
#include "platform/input.h"
#include "platform/replay.h"

namespace underdig {

bool ReplayFeed::CheckDue() {
  if (!error_.empty()) return false;
  // A step just finished: its hash, if it has one, is due.
  if (step_ >= replay_.steps.size() || inStep_ < replay_.steps[step_].count) return true;
  const Replay::Step& done = replay_.steps[step_];
  // Moving on before comparing means a repeated call, such as Finish after the last Next, does not
  // check the same step twice.
  ++step_;
  inStep_ = 0;
  if (!done.hasHash) return true;
  const StateHash now = StateHash::Of();
  if (now.Whole() == done.hash) {
    ++checked_;
    return true;
  }
  const std::string at = "after frame " + std::to_string(frames_) + " ";
  const std::vector<std::uint64_t> parts = now.PartList();
  if (done.parts.size() == parts.size()) {
    // The first part that differs, with both values: where to look first.
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i] == done.parts[i]) continue;
      error_ = at + "the " + StateHash::PartName(i) + " differs: the game has " + StateHash::Hex(parts[i]) +
               " where the recording has " + StateHash::Hex(done.parts[i]);
      return false;
    }
  }
  error_ =
      at + "the game is " + now.Text() + " where the recording was " + StateHash::Hex(done.hash) +
      (done.parts.empty() ? "; the recording keeps no parts, the game's are " : "; the game's parts are ") +
      now.Parts();
  return false;
}

std::optional<float> ReplayFeed::Next() {
  if (!CheckDue() || step_ >= replay_.steps.size()) return std::nullopt;
  const Replay::Step& s = replay_.steps[step_];
  // With a count of 3 the events go in before the first frame only, and all three frames get the
  // same length.
  if (inStep_ == 0)
    for (const InputEvent& e : s.events) Input::Apply(e);
  ++inStep_;
  ++frames_;
  return s.seconds;
}

bool ReplayFeed::Finish() { return CheckDue() && error_.empty(); }

}  // namespace underdig
