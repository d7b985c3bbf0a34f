#include "scenes/sounds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#ifndef __EMSCRIPTEN__
#include <thread>
#endif

#include "platform/log.h"
#include "platform/thread_priority.h"
#include "scenes/effect_sounds.h"

namespace underdig {
namespace {

constexpr float kRate = static_cast<float>(Sounds::kSampleRate);
constexpr float kTwoPi = 6.28318530718f;

// Small deterministic generator for noise and composition choices.
struct Lcg {
  std::uint32_t s;
  std::uint32_t Next() {
    s = s * 1664525u + 1013904223u;
    return s;
  }
  float Unit() { return (Next() >> 8) / 16777216.0f; }  // [0, 1)
  float Signed() { return Unit() * 2.0f - 1.0f; }
  int Below(int n) { return static_cast<int>((Next() >> 8) % static_cast<std::uint32_t>(n)); }
};

float MidiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// Softens the step of a naive pulse so high notes do not alias harshly.
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float Pulse(float phase, float duty, float dt) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += PolyBlep(phase, dt);
  float p2 = phase - duty;
  if (p2 < 0) p2 += 1.0f;
  v -= PolyBlep(p2, dt);
  return v;
}

float Triangle(float phase) { return 4.0f * std::abs(phase - 0.5f) - 1.0f; }

// Normalises the peak to `peak` so nothing leaves [-1, 1].
void Normalise(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m <= 0) return;
  const float g = peak / m;
  for (float& v : s) v *= g;
}

engine::AudioClip MakeEngineHum() {
  engine::AudioClip clip;
  clip.name = "sndEngine";
  clip.sampleRate = Sounds::kSampleRate;
  const int n = Sounds::kSampleRate;  // one second: every whole-hertz partial completes its cycles
  std::vector<float> samples(n);
  // Rumble: low-passed noise. The filter runs round the loop twice so its
  // state at the end matches the start and the noise joins without a click.
  std::vector<float> noise(n);
  Lcg rng{12345};
  for (float& v : noise) v = rng.Signed();
  float lp = 0, lp2 = 0;
  std::vector<float> rumble(n);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < n; ++i) {
      lp += 0.02f * (noise[i] - lp);
      lp2 += 0.02f * (lp - lp2);
      rumble[i] = lp2;
    }
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // A 73 Hz motor tone with strong partials up to 292 Hz, and the beat of
    // the pistons as an 11 Hz swell; all whole hertz so one second loops.
    // Under the music's bass the partials carry it, and rounding the peaks
    // (tanh) keeps it full for its peak level, so it is heard at the quiet
    // volumes the robot plays it at.
    const float tone = 0.5f * std::sin(kTwoPi * 73 * t) + 0.35f * std::sin(kTwoPi * 146 * t + 0.4f) +
                       0.22f * std::sin(kTwoPi * 219 * t + 1.1f) + 0.12f * std::sin(kTwoPi * 292 * t + 2.0f);
    const float swell = 0.8f + 0.2f * std::sin(kTwoPi * 11 * t);
    samples[i] = std::tanh(2.2f * (tone * swell + 1.5f * rumble[i]));
  }
  Normalise(samples, 0.9f);
  clip.SetSamples(samples);
  return clip;
}

engine::AudioClip MakeFuelWarning() {
  engine::AudioClip clip;
  clip.name = "sndFuelWarning";
  clip.sampleRate = Sounds::kSampleRate;
  const int n = static_cast<int>(0.5f * kRate);
  const int beep = static_cast<int>(0.16f * kRate);
  std::vector<float> samples(n, 0.0f);
  float phase = 0;
  const float hz = 988.0f, dt = hz / kRate;
  for (int i = 0; i < beep; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t / 0.004f) * std::min(1.0f, (beep - i) / (0.03f * kRate));
    samples[i] = 0.5f * env * (0.6f * Pulse(phase, 0.5f, dt) + 0.4f * std::sin(kTwoPi * phase));
    phase += dt;
    if (phase >= 1) phase -= 1;
  }
  Normalise(samples, 0.8f);
  clip.SetSamples(samples);
  return clip;
}

// ---- music ---------------------------------------------------------------

struct TrackStyle {
  const char* name;
  int root;  // MIDI note of the key's tonic; the tune sits an octave above
  bool minor;
  float bpm;
  std::array<int, 4> chords;  // scale degrees (0-based) of the four-bar progression
  float duty;                 // melody pulse width
  std::uint32_t seed;
  int bars;  // bars before the closing bar
};

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

// The samples of a track being composed, held a few seconds at a time: a
// bar writes only from its own start on, so what lies before the bar being
// composed is done and leaves the window.
struct Window {
  std::vector<float> data;
  int base = 0;   ///< track sample held in data[0]
  int total = 0;  ///< the track's length in samples

  int size() const { return total; }
  float& operator[](int i) {
    const size_t k = static_cast<size_t>(i - base);
    if (k >= data.size()) data.resize(k + 1, 0.0f);
    return data[k];
  }
};

struct Composer {
  const TrackStyle& st;
  Window& out;
  float beat;  // seconds per beat

  int Degree(int d) const {
    const auto& sc = st.minor ? kMinor : kMajor;
    const int oct = d >= 0 ? d / 7 : -((-d + 6) / 7);
    const int idx = d - oct * 7;
    return st.root + oct * 12 + sc[idx];
  }

  // Adds one note of the given voice; start and length in beats.
  void Note(int voice, int midi, float start, float length, float gain) {
    const int i0 = static_cast<int>(start * beat * kRate);
    const int len = static_cast<int>(length * beat * kRate);
    const float hz = MidiHz(midi), dt = hz / kRate;
    const int release = static_cast<int>(0.03f * kRate);
    float phase = 0;
    for (int i = 0; i < len + release && i0 + i < static_cast<int>(out.size()); ++i) {
      const float t = static_cast<float>(i) / kRate;
      float env = std::min(1.0f, t / 0.005f);
      if (voice == 0) env *= 0.65f + 0.35f * std::exp(-t * 12.0f);  // pluck then hold
      if (i >= len) env *= 1.0f - static_cast<float>(i - len) / release;
      float v = 0;
      switch (voice) {
        case 0: {  // melody: pulse with a slight vibrato after the attack
          v = Pulse(phase, st.duty, dt);
          break;
        }
        case 1:
          v = Triangle(phase);
          break;  // bass
        default:
          v = Pulse(phase, 0.125f, dt) * std::exp(-t * 9.0f);
          break;  // arpeggio blips
      }
      out[i0 + i] += gain * env * v;
      float step = dt;
      if (voice == 0 && t > 0.15f) step *= 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t);
      phase += step;
      if (phase >= 1) phase -= 1;
    }
  }

  void Kick(float start, float gain) {
    const int i0 = static_cast<int>(start * beat * kRate);
    const int len = static_cast<int>(0.14f * kRate);
    float phase = 0;
    for (int i = 0; i < len && i0 + i < static_cast<int>(out.size()); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float hz = 50.0f + 110.0f * std::exp(-t * 30.0f);
      out[i0 + i] += gain * std::exp(-t * 22.0f) * std::sin(kTwoPi * phase);
      phase += hz / kRate;
    }
  }

  void Noise(float start, float seconds, float decay, float gain, float tone, Lcg& rng) {
    const int i0 = static_cast<int>(start * beat * kRate);
    const int len = static_cast<int>(seconds * kRate);
    float prev = 0;
    for (int i = 0; i < len && i0 + i < static_cast<int>(out.size()); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float w = rng.Signed();
      // tone > 0 adds a drum body under the noise; tone < 0 keeps only the hiss (hi-hat)
      float v = tone < 0 ? (w - prev) * 0.5f : w * 0.7f + 0.5f * std::sin(kTwoPi * tone * t);
      prev = w;
      out[i0 + i] += gain * std::exp(-t * decay) * v;
    }
  }

  // A four-bar phrase of melody notes: (degree, start beat, length beats).
  struct MelNote {
    int deg;
    float start, len;
  };
  std::vector<MelNote> Phrase(std::uint32_t seed, int lift) {
    Lcg rng{seed};
    std::vector<MelNote> notes;
    int deg = 7 + lift;
    for (int bar = 0; bar < 4; ++bar) {
      const int chord = st.chords[bar];
      float pos = 0;
      while (pos < 4.0f) {
        float len = rng.Below(4) == 0 ? 1.0f : 0.5f;
        if (bar == 3 && pos >= 2.0f) len = 4.0f - pos;  // phrase ends on a long note
        const bool strong = std::fmod(pos, 2.0f) == 0.0f;
        if (strong) {
          // Nearest chord tone to where the tune is.
          int best = deg, bestDist = 99;
          for (int k = -7; k <= 14; ++k) {
            const int c = chord + k;
            const int rel = ((c - chord) % 7 + 7) % 7;
            if (rel != 0 && rel != 2 && rel != 4) continue;
            const int dist = std::abs(c - deg);
            if (dist < bestDist && c >= 3 + lift && c <= 13 + lift) {
              best = c;
              bestDist = dist;
            }
          }
          deg = best;
        } else {
          deg += rng.Below(5) - 2;  // mostly steps
          deg = std::clamp(deg, 3 + lift, 13 + lift);
        }
        if (!(rng.Below(9) == 0 && !strong)) notes.push_back({deg, bar * 4.0f + pos, len * 0.9f});
        pos += len;
      }
    }
    return notes;
  }

  std::vector<MelNote> a, b;  // the A and B phrases
  Lcg drumRng{0};

  // The phrases and the drums' noise, before the first bar.
  void Begin() {
    a = Phrase(st.seed, 0);
    b = Phrase(st.seed * 7 + 3, 2);
    drumRng = Lcg{st.seed ^ 0xA5A5u};
  }

  // One bar; bars go in order, each adding its notes (a note may ring on
  // into the next bar's samples).
  void Bar(int bar) {
    {
      const int section = (bar / 8) % 3;  // A, B, A
      const int chordDeg = st.chords[bar % 4];
      const float b0 = bar * 4.0f;
      // Melody: the phrase of the section, the second pass a little varied.
      const std::vector<MelNote>& ph = section == 1 ? b : a;
      for (const MelNote& m : ph) {
        if (m.start < (bar % 4) * 4.0f || m.start >= (bar % 4 + 1) * 4.0f) continue;
        int deg = m.deg;
        if ((bar / 4) % 2 == 1 && m.start >= 14.0f) deg = 7;  // second pass comes home to the tonic
        Note(0, Degree(deg), b0 + m.start - (bar % 4) * 4.0f, m.len, 0.16f);
      }
      // Bass: root on the beat, fifth and octave between.
      const int bassRoot = Degree(chordDeg) - 12;
      const int pattern[4] = {0, 7, 12, 7};
      for (int q = 0; q < 4; ++q) Note(1, bassRoot + pattern[q], b0 + q, q == 0 ? 0.9f : 0.45f, 0.30f);
      // Arpeggio of the chord in the B section and the last A.
      if (section != 0 || bar >= 16) {
        for (int e = 0; e < 8; ++e) {
          const int tone = chordDeg + (e % 3) * 2;
          Note(2, Degree(tone) + 12, b0 + e * 0.5f, 0.25f, 0.045f);
        }
      }
      // Drums: kick on 1 and 3, snare on 2 and 4, hi-hat on the eighths.
      Kick(b0, 0.5f);
      Kick(b0 + 2, 0.5f);
      if (section == 1) Kick(b0 + 2.5f, 0.35f);
      Noise(b0 + 1, 0.12f, 28, 0.22f, 190, drumRng);
      Noise(b0 + 3, 0.12f, 28, 0.22f, 190, drumRng);
      for (int e = 0; e < 8; ++e) Noise(b0 + e * 0.5f, 0.03f, 120, e % 2 ? 0.05f : 0.08f, -1, drumRng);
    }
  }

  // Closing bar: tonic chord rung out over the last kick.
  void Close() {
    const float end = st.bars * 4.0f;
    Note(0, Degree(7), end, 3.5f, 0.16f);
    Note(2, Degree(9) + 12, end, 3.5f, 0.05f);
    Note(2, Degree(11) + 12, end, 3.5f, 0.05f);
    Note(1, Degree(0) - 12, end, 3.5f, 0.32f);
    Kick(end, 0.5f);
    Noise(end, 0.6f, 5, 0.08f, -1, drumRng);
  }
};

const std::array<TrackStyle, 3> kTracks{{
    {"musicTrack_0", 60, false, 124.0f, {0, 4, 5, 3}, 0.25f, 17, 24},   // C major, bright
    {"musicTrack_1", 57, true, 104.0f, {0, 5, 2, 6}, 0.5f, 29, 18},     // A minor, steady
    {"musicTrack_2", 53, false, 142.0f, {0, 3, 4, 0}, 0.125f, 43, 28},  // F major, fast
}};

// A track being composed, a bar at a time, twice: the first pass finds the
// loudest sample, the second stores each sample at the gain that makes that
// one 0.85 as it leaves the window. So the whole track is never held as
// floats (8.6 MB), only its 16-bit samples; they are the same as composing
// it whole and normalising after.
struct TrackJob {
  const TrackStyle& st;
  float beat;
  Window window;
  Composer composer;
  size_t fade, tail;  ///< samples of the closing fade and of the silence after it
  int pass = 0;       ///< 0 finds the peak, 1 stores the samples
  int bar = 0;
  float peak = 0;
  float gain = 1;
  std::vector<std::int16_t> pcm;

  explicit TrackJob(const TrackStyle& style)
      : st(style),
        beat(60.0f / style.bpm),
        window{{}, 0, static_cast<int>(((style.bars + 1) * 4 * beat + 0.6f) * kRate)},
        composer{style, window, beat, {}, {}, Lcg{0}},
        fade(static_cast<size_t>(8 * beat * kRate)),
        tail(static_cast<size_t>(0.3f * kRate)) {
    composer.Begin();
  }

  // Where bar b's first note can start, as the composer reckons it.
  int BarStart(int b) const { return static_cast<int>(b * 4.0f * beat * kRate); }

  // The samples before `upTo` are done: faded over the last two bars and a
  // moment of silence (so the next track starts clean), faded in over a few
  // milliseconds (against a click on the first note), then measured or stored.
  void Retire(int upTo) {
    const size_t n = static_cast<size_t>(window.total);
    const int count = std::min(upTo, window.total) - window.base;
    for (int k = 0; k < count; ++k) {
      const size_t i = static_cast<size_t>(window.base + k);
      float v = static_cast<size_t>(k) < window.data.size() ? window.data[static_cast<size_t>(k)] : 0.0f;
      const size_t fromEnd = n - i;
      if (fromEnd <= tail) {
        v = 0;
      } else if (fromEnd < fade + tail) {
        const float t = static_cast<float>(fromEnd - tail) / fade;
        v *= t * t;
      }
      if (i < 200) v *= static_cast<float>(i) / 200;
      if (pass == 0)
        peak = std::max(peak, std::abs(v));
      else
        pcm[i] = engine::AudioClip::ToPcm(v * gain);
    }
    if (count <= 0) return;
    const size_t gone = std::min(window.data.size(), static_cast<size_t>(count));
    window.data.erase(window.data.begin(), window.data.begin() + static_cast<std::ptrdiff_t>(gone));
    window.base += count;
  }

  // Composes up to `bars` bars; true once the clip is finished.
  bool Step(int bars, engine::AudioClip& clip) {
    for (int i = 0; i < bars && bar < st.bars; ++i) {
      Retire(BarStart(bar));
      composer.Bar(bar++);
    }
    if (bar < st.bars) return false;
    Retire(BarStart(st.bars));
    composer.Close();
    Retire(window.total);
    if (pass == 1) {
      clip.SetPcm(std::move(pcm));
      return true;
    }
    if (peak > 0) gain = 0.85f / peak;
    pass = 1;
    bar = 0;
    window.data.clear();
    window.base = 0;
    composer.Begin();
    pcm.assign(static_cast<size_t>(window.total), 0);
    return false;
  }
};

}  // namespace

struct Sounds::Making {
  std::size_t next = 0;  ///< index into the clips in making order
  std::unique_ptr<TrackJob> track;
  std::mutex mutex;
  std::condition_variable allMade;
  bool done = false;
#ifndef __EMSCRIPTEN__
  std::atomic<bool> stop{false};
  std::thread worker;
#endif
};

Sounds::Sounds() : Sounds(Later{}) {
  while (MakePiece()) {
  }
}

Sounds::Sounds(Later) : making_(std::make_unique<Making>()) {
  engine_.name = "sndEngine";
  fuelWarning_.name = "sndFuelWarning";
  music_.resize(kTracks.size());
  for (size_t i = 0; i < kTracks.size(); ++i) music_[i].name = kTracks[i].name;
  for (engine::AudioClip* c : Clips()) {
    c->sampleRate = kSampleRate;
    c->MarkPending();
  }
}

Sounds::~Sounds() {
#ifndef __EMSCRIPTEN__
  if (making_->worker.joinable()) {
    making_->stop = true;
    making_->worker.join();
  }
#endif
}

std::vector<engine::AudioClip*> Sounds::Clips() {
  std::vector<engine::AudioClip*> all = {&engine_, &fuelWarning_};
  for (engine::AudioClip& m : music_) all.push_back(&m);
  return all;
}

bool Sounds::MakePiece() {
  Making& m = *making_;
  const std::vector<engine::AudioClip*> clips = Clips();
  if (m.next < clips.size()) {
    engine::AudioClip& clip = *clips[m.next];
    bool finished = true;
    if (&clip == &engine_) {
      clip = MakeEngineHum();
    } else if (&clip == &fuelWarning_) {
      clip = MakeFuelWarning();
    } else {
      const TrackStyle& st = kTracks[m.next - 2];
      if (!m.track) m.track = std::make_unique<TrackJob>(st);
      finished = m.track->Step(kBarsPerPiece, clip);
      if (finished) m.track.reset();
    }
    if (finished) ++m.next;
  }
  if (m.next < clips.size()) return true;
  std::lock_guard lock(m.mutex);
  m.done = true;
  m.allMade.notify_all();
  return false;
}

bool Sounds::AllMade() const {
  std::lock_guard lock(making_->mutex);
  return making_->done;
}

void Sounds::WaitUntilMade() const {
#ifdef __EMSCRIPTEN__
  // No threads: make the rest now.
  while (const_cast<Sounds*>(this)->MakePiece()) {
  }
#else
  if (!making_->worker.joinable()) {
    while (const_cast<Sounds*>(this)->MakePiece()) {
    }
    return;
  }
  std::unique_lock lock(making_->mutex);
  making_->allMade.wait(lock, [this] { return making_->done; });
#endif
}

namespace {
// Never destroyed: the audio device's thread may still mix these clips while
// the process exits under it (a library that calls exit() when the display
// goes), after the statics have gone.
Sounds& SharedSounds() {
  static Sounds* sounds = new Sounds{Sounds::Later{}};
  return *sounds;
}
}  // namespace

const Sounds& Sounds::Shared() {
  Sounds& sounds = SharedSounds();
#ifndef __EMSCRIPTEN__
  // The worker stops at exit, before the tables it reads from go.
  struct Worker {
    Making& m;
    explicit Worker(Sounds& s) : m(*s.making_) {
      m.worker = std::thread([&s, &m = m] {
        ThreadPriority::Background();
        // The effects are made here too, before the music: made on first
        // use they took the first frame of play 20-30 ms.
        EffectSounds::Shared();
        while (!m.stop && s.MakePiece()) {
        }
      });
    }
    ~Worker() {
      m.stop = true;
      if (m.worker.joinable()) m.worker.join();
    }
  };
  static Worker worker(sounds);
#endif
  return sounds;
}

void Sounds::MakeSharedPiece() {
#ifdef __EMSCRIPTEN__
  Shared();
  SharedSounds().MakePiece();
#endif
}

const engine::AudioClip* Sounds::Get(std::string_view name) const {
  for (const engine::AudioClip* c : All())
    if (c->name == name) return c;
  Log::Warning("Sounds:Get -> unknown sound : " + std::string(name));
  return nullptr;
}

std::vector<const engine::AudioClip*> Sounds::All() const {
  std::vector<const engine::AudioClip*> all = {&engine_, &fuelWarning_};
  for (const engine::AudioClip& m : music_) all.push_back(&m);
  return all;
}

}  // namespace underdig
