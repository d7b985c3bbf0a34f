#pragma once
#include <string_view>
#include <vector>

#include "platform/engine/audio_clip.h"

namespace underdig {

// The short sounds of what the robot does, made by the same kind of
// synthesiser as the music (oscillators, noise and envelopes), all at once
// on first use: together they are a few seconds of samples.
//
// Each peaks at kPeak (quieter ones at kQuietPeak) so that, over the ducked
// music and the hum, a recording of play peaks between -12 and -3 dBFS.
class EffectSounds {
 public:
  enum class Id {
    DrillSoil,     ///< the drill biting into dirt or grass
    DrillMineral,  ///< biting into a mineral: a grinding ring
    DrillStone,    ///< the drill against stone, which it cannot bite: a clank
    Collect,       ///< a mineral into the hold
    Coins,         ///< coins gained
    Sale,          ///< the store buys the hold: coins and a bell
    Chest,         ///< a chest opens
    Key,           ///< a key picked up
    Fuse,          ///< a bomb's fuse
    Blast,         ///< a bomb going off
    Crush,         ///< a stone landing on the robot
    StoneLand,     ///< a stone landing elsewhere
    Tube,          ///< a ride through a tube begins
    Teleport,      ///< a jump
    Click,         ///< a button pressed
    Count
  };
  static constexpr float kPeak = 0.32f;       ///< about -10 dBFS
  static constexpr float kQuietPeak = 0.26f;  ///< about -11.7 dBFS: clicks and bites, heard often

  EffectSounds();
  EffectSounds(const EffectSounds&) = delete;
  EffectSounds& operator=(const EffectSounds&) = delete;

  static const EffectSounds& Shared();

  const engine::AudioClip& Get(Id id) const { return clips_[static_cast<size_t>(id)]; }
  // Every clip, in Id order; named "sndDrillSoil", "sndDrillMineral", ...
  const std::vector<engine::AudioClip>& All() const { return clips_; }

 private:
  std::vector<engine::AudioClip> clips_;
};

}  // namespace underdig
