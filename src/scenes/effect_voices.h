#pragma once
#include <cstddef>
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

// A few audio sources the sound effects take turns on, so effects overlap
// and none waits for another. Plays nothing while the effects switch is off.
class EffectVoices : public engine::Behaviour {
 public:
  std::vector<engine::AudioSource*> listVoices;  ///< set by the scene
  float volume = 1;  ///< every effect's volume, 0..1, before the player's effects volume

  // Starts clip on a free voice (else on each voice in turn)
  // at pan -1 left .. 1 right and gain 0..1 times volume times the player's
  // effects volume (OptionsMngr::fFxVolume).
  void Play(const engine::AudioClip& clip, float pan = 0, float gain = 1);

 private:
  std::size_t next_ = 0;  ///< the voice to take when none is free
};

}  // namespace underdig
