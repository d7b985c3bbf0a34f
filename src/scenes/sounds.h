#pragma once
#include <string_view>
#include <vector>

#include "platform/engine/audio_clip.h"

namespace underdig {

// Every sound of the game, synthesised at start-up; the same build always
// gives the same samples.
//
// - "sndEngine": the engine hum, one second that loops without a seam; it
//   stays pleasant played at pitch 0.8 to 1.25.
// - "sndFuelWarning": one short beep followed by a pause, so that playing it
//   again whenever it ends gives a steady warning.
// - "musicTrack_0" .. : chiptune tracks (melody, bass, drums) of 40 seconds
//   or more, each in its own key and tempo, each ending with a cadence and a
//   fade so a playlist can follow on.
class Sounds {
 public:
  static constexpr int kSampleRate = 44100;

  Sounds();
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  // One shared set for the whole run, built on first use.
  static const Sounds& Shared();

  const engine::AudioClip& EngineHum() const { return engine_; }
  const engine::AudioClip& FuelWarning() const { return fuelWarning_; }
  const std::vector<engine::AudioClip>& Music() const { return music_; }
  // The clip of that name; nullptr and a warning when there is none.
  const engine::AudioClip* Get(std::string_view name) const;
  // Every clip: the two effects, then the music tracks.
  std::vector<const engine::AudioClip*> All() const;

 private:
  engine::AudioClip engine_;
  engine::AudioClip fuelWarning_;
  std::vector<engine::AudioClip> music_;
};

}  // namespace underdig
