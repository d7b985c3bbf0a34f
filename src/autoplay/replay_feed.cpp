#include "autoplay/replay_feed.h"

#include <cstdio>

#include "autoplay/state_hash.h"
#include "platform/input.h"
#include "platform/replay.h"

namespace underdig {

bool ReplayFeed::CheckDue() {
  if (!error_.empty()) return false;
  // A step just finished: its hash, if it has one, is due.
  if (step_ >= replay_.steps.size() || inStep_ < replay_.steps[step_].count) return true;
  const Replay::Step& done = replay_.steps[step_];
  ++step_;
  inStep_ = 0;
  if (!done.hasHash) return true;
  const StateHash now = StateHash::Of();
  if (now.Whole() == done.hash) {
    ++checked_;
    return true;
  }
  char recorded[17];
  std::snprintf(recorded, sizeof recorded, "%016llx", static_cast<unsigned long long>(done.hash));
  error_ = "after frame " + std::to_string(frames_) + " the game is " + now.Text() +
           " where the recording was " + recorded + " (" + now.Parts() + ")";
  return false;
}

std::optional<float> ReplayFeed::Next() {
  if (!CheckDue() || step_ >= replay_.steps.size()) return std::nullopt;
  const Replay::Step& s = replay_.steps[step_];
  if (inStep_ == 0)
    for (const InputEvent& e : s.events) Input::Apply(e);
  ++inStep_;
  ++frames_;
  return s.seconds;
}

bool ReplayFeed::Finish() { return CheckDue() && error_.empty(); }

}  // namespace underdig
