/*
 * Gathers input events through the tap and hands them to the replay as one frame at each EndFrame.
 */
#include "platform/replay_recorder.h"

#include <utility>

namespace underdig {

ReplayRecorder::ReplayRecorder(std::uint64_t seed, std::string scene, HashOfGame hash, std::int64_t hashEvery)
    : hash_(std::move(hash)), hashEvery_(hashEvery) {
  replay_.seed = seed;
  replay_.scene = std::move(scene);
  replay_.platform = Input::platform();
  replay_.width = Input::screenWidth();
  replay_.height = Input::screenHeight();
  Input::SetTap([this](const InputEvent& e) { pending_.push_back(e); });
}

ReplayRecorder::~ReplayRecorder() { Input::SetTap(nullptr); }

void ReplayRecorder::EndFrame(float seconds) {
  // frames_ counts the frames already added: with hashEvery_ at 600, the hash is taken just before
  // frame 601 is added, so it lands on the step that ends with frame 600.
  if (hash_ && Replay::HashDue(frames_, hashEvery_)) {
    std::vector<std::uint64_t> hashes = hash_();
    if (!hashes.empty()) AddHash(hashes.front(), {hashes.begin() + 1, hashes.end()});
  }
  replay_.AddFrame(seconds, std::move(pending_));
  pending_.clear();
  ++frames_;
}

}  // namespace underdig
