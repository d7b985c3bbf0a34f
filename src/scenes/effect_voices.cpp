/*
 * Plays a clip on the first idle source, or takes over a busy one in rotation when none is idle.
 */
#include "scenes/effect_voices.h"

#include <algorithm>

#include "platform/engine/audio_source.h"
#include "view/sound_mngr.h"
#include "world/options_mngr.h"

namespace underdig {

void EffectVoices::Play(const engine::AudioClip& clip, float pan, float gain) {
  if (listVoices.empty() || !SoundMngr::IsSoundFx()) return;
  auto free = std::find_if(listVoices.begin(), listVoices.end(),
                           [](const engine::AudioSource* s) { return !s->IsPlaying(); });
  engine::AudioSource* voice = nullptr;
  if (free != listVoices.end()) {
    voice = *free;
  } else {
    // next_ advances only on a takeover: with three busy voices, calls take 0, 1, 2, then 0.
    voice = listVoices[next_ % listVoices.size()];
    next_ = (next_ + 1) % listVoices.size();
  }
  // The source keeps only the clip's address, so the clip must outlive its playback.
  voice->clip = &clip;
  voice->pan = std::clamp(pan, -1.0f, 1.0f);
  // Under the player's effects volume, as the hum and the warning are.
  const float level = OptionsMngr::ins ? OptionsMngr::ins->fFxVolume : 1.0f;
  voice->volume = std::clamp(gain * volume * level, 0.0f, 1.0f);
  voice->pitch = 1;
  voice->loop = false;
  voice->Play();
}

}  // namespace underdig
