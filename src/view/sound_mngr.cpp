/*
 * Plays the audio sources on this object one after another and drives two effect sources kept on
 * other objects. Awake settles which copy becomes ins, Start reads the stored switches and the
 * built volumes, and MusicRoutine then walks the list by polling. Volumes flow from OptionsMngr
 * through Update and SetLevels to ApplyLevels, except the hum's, which PlayEngineSound sets on
 * each call.
 */
#include "view/sound_mngr.h"

#include <algorithm>

#include "platform/engine/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/settings_store.h"
#include "world/options_mngr.h"

namespace underdig {

SoundMngr* SoundMngr::ins = nullptr;

namespace {
void StoreFlag(const char* key, bool on) { Services::Settings().SetInt(key, on ? 1 : 0); }
}  // namespace

SoundMngr::~SoundMngr() {
  if (ins == this) ins = nullptr;
}

// A second copy never takes ins and is flagged, so its Start and Update do nothing should they
// still run.
void SoundMngr::Awake() {
  if (ins && ins != this) {
    duplicate_ = true;
    gameObject->GetScene().Destroy(gameObject);
    return;
  }
  engine::SceneManager::DontDestroyOnLoad(gameObject);
  ins = this;
}

void SoundMngr::Start() {
  if (duplicate_) return;
  SettingsStore& store = Services::Settings();
  bSoundFx = store.GetInt("bSoundFx", 1) == 1;
  bMusic = store.GetInt("bMusic", 1) == 1;
  listClips_ = gameObject->GetComponents<engine::AudioSource>();
  for (engine::AudioSource* clip : listClips_) clip->enabled = false;
  // Taken before ApplyLevels scales anything; read later, an already lowered volume would become
  // the base.
  for (engine::AudioSource* clip : listClips_) listBaseVolume_.push_back(clip->volume);
  if (audioFuelWarning) fWarningBase_ = audioFuelWarning->volume;
  ApplyLevels();
  iTrackNo = 0;
  if (bMusic) StartMusic();
}

void SoundMngr::StartMusic() {
  if (!ins) return;
  // The routine picks a track without checking that there is one, so an empty list must stop here.
  if (ins->listClips_.empty()) {
    Log::Warning("SoundMngr:StartMusic -> no music tracks");
    return;
  }
  ins->StopRoutine(ins->musicRoutine_);
  // The routine moves on first, so the track at the old number starts again.
  ins->iTrackNo -= 1;
  ins->musicRoutine_ = ins->StartRoutine(ins->MusicRoutine());
}

// iTrackNo is kept, so StartMusic replays the same track: stopped at 2, it steps back to 1 and the
// routine moves on to 2.
void SoundMngr::StopMusic() {
  if (!ins) return;
  ins->StopRoutine(ins->musicRoutine_);
  ins->musicRoutine_ = 0;
  if (ins->iTrackNo >= 0) ins->StopTrack(ins->iTrackNo);
}

void SoundMngr::StopTrack(int i) {
  if (i < 0 || i >= static_cast<int>(listClips_.size())) return;
  listClips_[static_cast<size_t>(i)]->Stop();
  listClips_[static_cast<size_t>(i)]->enabled = false;
}

engine::Routine SoundMngr::MusicRoutine() {
  bool bChangeMusic = true;
  const int count = static_cast<int>(listClips_.size());
  for (;;) {
    if (iTrackNo >= 0 && iTrackNo < count) {
      engine::AudioSource* track = listClips_[static_cast<size_t>(iTrackNo)];
      if (track->IsPlaying()) {
        bChangeMusic = false;
        // A playing track is waited on here and again at the loop's foot, so the next look comes 6
        // seconds later and a finished track can leave a gap.
        co_await engine::WaitForSeconds{fMusicCheckTime};
      } else {
        bChangeMusic = true;
        StopTrack(iTrackNo);
      }
    }
    if (bChangeMusic) {
      // Wraps after the last track: with 3 tracks, 2 goes to 0, and a lone track repeats.
      iTrackNo = iTrackNo + 1 >= count ? 0 : iTrackNo + 1;
      engine::AudioSource* track = listClips_[static_cast<size_t>(iTrackNo)];
      track->enabled = true;
      track->Play();
      bChangeMusic = false;
    }
    co_await engine::WaitForSeconds{fMusicCheckTime};
  }
}

void SoundMngr::PlayEngineSound(float fPitch, float fVolume) {
  if (!ins || !ins->bSoundFx || !ins->audioEngine) return;
  engine::AudioSource& a = *ins->audioEngine;
  if (!a.IsPlaying()) a.Play();
  a.pitch = std::min(fPitch, fMaxPitch);
  // Scaled here because ApplyLevels leaves the hum out: 0.5 at effects level 0.4 plays at 0.2. A
  // new level is heard from the next call.
  a.volume = fVolume * ins->fFxLevel_;
}

void SoundMngr::PauseEngineSound() {
  if (ins && ins->audioEngine && ins->audioEngine->IsPlaying()) ins->audioEngine->Stop();
}

void SoundMngr::PlayFuelWarningSound(float fPitch) {
  if (!ins || !ins->bSoundFx || !ins->audioFuelWarning) return;
  engine::AudioSource& a = *ins->audioFuelWarning;
  if (!a.IsPlaying()) a.Play();
  a.pitch = std::min(fPitch, fMaxPitch);
}

void SoundMngr::UpdateMusicSwitch() {
  if (!ins) return;
  ins->bMusic = !ins->bMusic;
  if (ins->bMusic)
    StartMusic();
  else
    StopMusic();
  StoreFlag("bMusic", ins->bMusic);
}

void SoundMngr::UpdateSoundFxSwitch() {
  if (!ins) return;
  ins->bSoundFx = !ins->bSoundFx;
  if (!ins->bSoundFx) {
    if (ins->audioEngine) ins->audioEngine->Stop();
    if (ins->audioFuelWarning) ins->audioFuelWarning->Stop();
  }
  StoreFlag("bSoundFx", ins->bSoundFx);
}

void SoundMngr::Update() {
  if (duplicate_ || !OptionsMngr::ins) return;
  const OptionsMngr& o = *OptionsMngr::ins;
  if (o.fMusicVolume != fMusicLevel_ || o.fFxVolume != fFxLevel_) SetLevels(o.fMusicVolume, o.fFxVolume);
}

void SoundMngr::SetLevels(float fMusic, float fFx) {
  if (!ins) return;
  ins->fMusicLevel_ = std::clamp(fMusic, 0.0f, 1.0f);
  ins->fFxLevel_ = std::clamp(fFx, 0.0f, 1.0f);
  ins->ApplyLevels();
}

// Works from the built volumes, so repeated changes don't compound: a base of 0.8 gives 0.4 at
// level 0.5 and 0.8 again at level 1.
void SoundMngr::ApplyLevels() {
  for (size_t i = 0; i < listClips_.size() && i < listBaseVolume_.size(); ++i)
    listClips_[i]->volume = listBaseVolume_[i] * fMusicLevel_;
  if (audioFuelWarning) audioFuelWarning->volume = fWarningBase_ * fFxLevel_;
}

bool SoundMngr::IsMusic() { return ins && ins->bMusic; }

bool SoundMngr::IsSoundFx() { return ins && ins->bSoundFx; }

}  // namespace underdig
