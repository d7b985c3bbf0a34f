#pragma once
#include <cstddef>
#include <memory>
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
//
// Making them all takes far longer than a frame, so the game's shared set is
// made behind it: a clip not made yet plays as silence held at its start.
class Sounds {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kBarsPerPiece = 1;  ///< of a track, per MakePiece

  // Every clip made now.
  Sounds();
  // Every clip named and pending; MakePiece makes them.
  struct Later {};
  explicit Sounds(Later);
  ~Sounds();
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  // Makes the next piece: a whole effect, or a bar of a track. The effects
  // come first, then the tracks in playlist order. False once every clip is
  // made. One caller at a time.
  bool MakePiece();
  bool AllMade() const;
  // Returns once every clip is made (tests and tools that read samples).
  void WaitUntilMade() const;

  // One shared set for the whole run, returned at once: on first use a
  // thread starts making it; the browser, which has no threads, makes a
  // piece at each MakeSharedPiece (once a frame).
  static const Sounds& Shared();
  static void MakeSharedPiece();

  const engine::AudioClip& EngineHum() const { return engine_; }
  const engine::AudioClip& FuelWarning() const { return fuelWarning_; }
  const std::vector<engine::AudioClip>& Music() const { return music_; }
  // The clip of that name; nullptr and a warning when there is none.
  const engine::AudioClip* Get(std::string_view name) const;
  // Every clip: the two effects, then the music tracks.
  std::vector<const engine::AudioClip*> All() const;

 private:
  struct Making;
  std::vector<engine::AudioClip*> Clips();

  std::unique_ptr<Making> making_;
  engine::AudioClip engine_;
  engine::AudioClip fuelWarning_;
  std::vector<engine::AudioClip> music_;
};

}  // namespace underdig
