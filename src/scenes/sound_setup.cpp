#include "scenes/sound_setup.h"

#include "platform/engine/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "scenes/sound_maker.h"
#include "scenes/sounds.h"
#include "view/sound_mngr.h"

namespace underdig {

namespace {
// Music under the effects, so the hum and the warning are heard over it and
// the three together stay below full scale.
constexpr float kMusicVolume = 0.42f;
constexpr float kWarningVolume = 0.5f;
}  // namespace

void BuildSoundMngr(engine::Scene& scene) {
  const Sounds& sounds = Sounds::Shared();
  engine::SceneObject* go = scene.CreateObject("SoundMngr");
  for (const engine::AudioClip& clip : sounds.Music()) {
    auto* track = go->AddComponent<engine::AudioSource>();
    track->clip = &clip;
    track->volume = kMusicVolume;
    track->music = true;  // ducked under the effects
  }
  auto* engineHum = scene.CreateObject("audioEngine", go)->AddComponent<engine::AudioSource>();
  engineHum->clip = &sounds.EngineHum();
  engineHum->loop = true;
  auto* warning = scene.CreateObject("audioFuelWarning", go)->AddComponent<engine::AudioSource>();
  warning->clip = &sounds.FuelWarning();
  warning->volume = kWarningVolume;
  // Fields first: Awake decides whether this copy stays.
  auto* mngr = go->AddComponent<SoundMngr>();
  go->AddComponent<SoundMaker>();
  mngr->audioEngine = engineHum;
  mngr->audioFuelWarning = warning;
}

}  // namespace underdig
