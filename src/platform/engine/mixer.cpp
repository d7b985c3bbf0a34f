/*
 * Keeps a list of voices that Sync rebuilds from the audio sources and Mix plays and advances,
 * both under one mutex. Sync carries a voice's position over while its source is still on the same
 * start of the same clip; Mix adds the voices up at their own speed, volume and pan. The end of a
 * sound travels back the other way: Mix sets ended on the voice, and a later Sync tells the
 * source.
 */
#include "platform/engine/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio_clip.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"

namespace underdig::engine {

const std::vector<AudioSource*>& Mixer::SourcesOf(const Scene& scene) { return scene.AudioSources(); }

void Mixer::Sync(const std::vector<AudioSource*>& sources) {
  std::lock_guard lock(mutex_);
  std::vector<Voice> next;
  next.reserve(sources.size());
  for (AudioSource* src : sources) {
    // IsPlaying is false for a disabled source or object: a source that is
    // switched off is stopped, as a player expects, not paused.
    if (!src->IsPlaying()) {
      src->Stop();
      continue;
    }
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == src->Id(); });
    Voice v;
    // A new serial or another clip restarts at position 0; otherwise the position Mix has reached
    // is kept.
    if (it != voices_.end() && it->serial == src->PlaySerial() && it->clip == src->clip) {
      // No voice is pushed for a finished sound, so it leaves the list with this report.
      if (it->ended) {
        src->MarkEnded(it->serial);
        continue;
      }
      v = *it;
    } else {
      v.source = src->Id();
      v.serial = src->PlaySerial();
      v.clip = src->clip;
      v.position = 0;
    }
    const float pitch = std::max(0.0f, src->pitch);
    // A 22050 Hz clip at pitch 1 on a 44100 Hz output moves 0.5 samples per frame. A clip without
    // a rate gets step 0, which Mix leaves silent.
    v.step = v.clip->sampleRate > 0
                 ? pitch * static_cast<float>(v.clip->sampleRate) / static_cast<float>(outputRate_)
                 : 0;
    v.volume = std::clamp(src->volume, 0.0f, 1.0f);
    v.pan = std::clamp(src->pan, -1.0f, 1.0f);
    v.music = src->music;
    v.loop = src->loop;
    next.push_back(v);
  }
  voices_ = std::move(next);
}

void Mixer::Mix(float* out, int frames, int channels) {
  if (frames <= 0 || channels <= 0) return;
  std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
  std::lock_guard lock(mutex_);
  // The music's gain over this buffer: down while any one-shot effect sounds.
  bool effect = false;
  for (const Voice& v : voices_) effect = effect || (!v.music && !v.loop && !v.ended && v.clip->Made());
  const float target = effect ? kDuckGain : 1.0f;
  const float rate = static_cast<float>(std::max(1, outputRate_));
  // The share of the remaining gap closed per frame: after one time constant, 0.03 * 44100 = 1323
  // frames for the attack, about 37% of the gap is left.
  const float ease = 1.0f - std::exp(-1.0f / ((effect ? kDuckAttack : kDuckRelease) * rate));
  duckCurve_.resize(static_cast<std::size_t>(frames));
  // duck_ outlives the buffer, so the next one goes on from this gain without a jump.
  for (float& g : duckCurve_) g = duck_ += (target - duck_) * ease;
  for (Voice& v : voices_) {
    if (v.ended) continue;
    const AudioClip& s = *v.clip;
    if (!s.Made()) continue;  // silent, held at its start until its samples are there
    const double n = static_cast<double>(s.Size());
    if (s.pcm.empty()) {
      // A made clip with no samples ends at once, but a looping one stays as a silent voice.
      v.ended = !v.loop;
      continue;
    }
    if (v.step <= 0) continue;  // pitch 0 holds the sound silent where it is
    for (int f = 0; f < frames; ++f) {
      if (v.position >= n) {
        if (!v.loop) {
          v.ended = true;
          break;
        }
        // The remainder keeps the overshoot, so the loop stays in time, even with a step longer
        // than the clip.
        v.position = std::fmod(v.position, n);
      }
      const std::size_t i0 = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i0));
      // The last sample of a looping clip blends into its first; a one-shot
      // just holds its last sample.
      const std::size_t i1 = i0 + 1 < s.Size() ? i0 + 1 : (v.loop ? 0 : i0);
      const float a = s.Sample(i0), b = s.Sample(i1);
      float sample = (a + (b - a) * frac) * v.volume;
      if (v.music) sample *= duckCurve_[static_cast<std::size_t>(f)];
      float* frame = out + static_cast<std::size_t>(f) * channels;
      if (channels == 2) {
        // Pan 0.5 gives 0.5 on the left and min(1, 1.5) = 1 on the right; pan 0 leaves both at
        // full level.
        frame[0] += sample * std::min(1.0f, 1.0f - v.pan);
        frame[1] += sample * std::min(1.0f, 1.0f + v.pan);
      } else {
        for (int c = 0; c < channels; ++c) frame[c] += sample;
      }
      v.position += v.step;
    }
    // Catches a clip that ran out exactly on the buffer's last frame, so the next Sync can already
    // report it.
    if (!v.loop && v.position >= n) v.ended = true;
  }
  for (int i = 0; i < frames * channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

float Mixer::DuckGain() {
  std::lock_guard lock(mutex_);
  return duck_;
}

int Mixer::VoiceCount() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; }));
}

}  // namespace underdig::engine
