/*
 * Keeps the play state that the mixer reads and ends. Whether a source is heard is worked out anew
 * at each query, from its object too.
 */
#include "platform/engine/audio_source.h"

#include <atomic>

#include "platform/engine/scene_object.h"

namespace underdig::engine {

namespace {
std::atomic<std::uint64_t> nextId{1};

bool Audible(const AudioSource& s) {
  return s.enabled && s.gameObject && !s.gameObject->IsDestroyPending() && s.gameObject->ActiveInHierarchy();
}
}  // namespace

AudioSource::AudioSource() : id_(nextId++) {}

void AudioSource::Play() {
  if (!Audible(*this)) return;
  playing_ = true;
  ++playSerial_;
}

void AudioSource::Stop() { playing_ = false; }

bool AudioSource::IsPlaying() const { return playing_ && clip && Audible(*this); }

// If Play ran again meanwhile, the serials differ and the late end of the earlier play is ignored.
void AudioSource::MarkEnded(std::uint64_t serial) {
  if (serial == playSerial_) playing_ = false;
}

}  // namespace underdig::engine
