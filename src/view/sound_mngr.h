#pragma once
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class AudioSource;
}

// The music playlist, the engine hum and the low-fuel warning, with the
// player's two switches. One lives for the whole run: it survives scene
// switches so the music goes on across them, and later copies remove
// themselves. Every operation but the start-up is static and does nothing
// (or answers false) when no sound manager exists.
class SoundMngr : public engine::Behaviour {
 public:
  static SoundMngr* ins;

  static constexpr float fMusicCheckTime = 3;  ///< seconds between the playlist's looks
  static constexpr float fMaxPitch = 3;        ///< the highest playback rate asked of the hum or warning

  ~SoundMngr() override;

  engine::AudioSource* audioEngine = nullptr;       ///< the engine hum; on its own object
  engine::AudioSource* audioFuelWarning = nullptr;  ///< the low-fuel warning; on its own object
  int iTrackNo = -1;                                ///< current track in the playlist; -1 before the first
  bool bMusic = true;                               ///< music on
  bool bSoundFx = true;                             ///< sound effects on

  void Awake() override;
  void Start() override;
  // Follows the player's volumes (OptionsMngr) when they change.
  void Update() override;

  static void StartMusic();
  static void StopMusic();
  static void PlayEngineSound(float fPitch, float fVolume);
  static void PauseEngineSound();
  static void PlayFuelWarningSound(float fPitch);
  static void UpdateMusicSwitch();
  static void UpdateSoundFxSwitch();
  static bool IsMusic();
  static bool IsSoundFx();
  // The player's volumes, 0..1, under the two switches: the music's level
  // and the effects' (the hum and the warning).
  static void SetLevels(float fMusic, float fFx);

  // The music tracks, in playlist order.
  const std::vector<engine::AudioSource*>& Tracks() const { return listClips_; }

 private:
  engine::Routine MusicRoutine();
  void StopTrack(int i);

  void ApplyLevels();

  std::vector<engine::AudioSource*> listClips_;  ///< every audio source on this object
  std::vector<float> listBaseVolume_;            ///< their volumes as built, at level 1
  float fWarningBase_ = 1;
  float fMusicLevel_ = 1;
  float fFxLevel_ = 1;
  RoutineId musicRoutine_ = 0;
  bool duplicate_ = false;  ///< a later copy, on its way out
};

}  // namespace underdig
