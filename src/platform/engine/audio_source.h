#pragma once
#include <cstdint>

#include "platform/engine/component.h"

namespace underdig::engine {

struct AudioClip;

// Plays one clip through the Mixer. Only an enabled source on an object
// active in the hierarchy is heard; disabling it (or its object) stops it.
class AudioSource : public Component {
 public:
  unsigned Kinds() const override { return kAudio; }

  AudioSource();

  const AudioClip* clip = nullptr;  ///< must outlive the source (clips live for the whole run)
  bool loop = false;
  float pitch = 1;   ///< playback rate; 2 plays an octave higher in half the time; below 0 counts as 0
  float volume = 1;  ///< 0..1
  float pan = 0;     ///< -1 left .. 1 right; 0 plays both sides at full volume
  // Music is ducked (turned down a few dB) while a one-shot effect plays, so
  // the effect stands out without being loud.
  bool music = false;

  // Starts the clip from its beginning (again, when it is playing). Ignored
  // while the source or its object is disabled.
  void Play();
  void Stop();
  // True from Play until Stop, until a non-looping clip has been mixed to its
  // end, or until the source or its object is disabled.
  bool IsPlaying() const;

  // Mixer bookkeeping.
  std::uint64_t Id() const { return id_; }
  std::uint64_t PlaySerial() const { return playSerial_; }
  void MarkEnded(std::uint64_t serial);  ///< the mixer reached the end of that play

 private:
  std::uint64_t id_;
  std::uint64_t playSerial_ = 0;
  bool playing_ = false;
};

}  // namespace underdig::engine
