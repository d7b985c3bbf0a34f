#include "scenes/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "scenes/effect_sounds.h"

namespace underdig {
namespace {

float MaxStep(const std::vector<float>& s) {
  float m = 0;
  for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
  return m;
}

float Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return static_cast<float>(std::sqrt(sum / std::max<size_t>(to - from, 1)));
}

// The shared set, once every clip is made.
const Sounds& Made() {
  const Sounds& s = Sounds::Shared();
  s.WaitUntilMade();
  return s;
}

TEST(Sounds, EveryClipIsNamedFiniteAndInsideFullScale) {
  const Sounds& snd = Made();
  for (const engine::AudioClip* c : snd.All()) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(snd.Get(c->name), c);
    EXPECT_EQ(c->sampleRate, Sounds::kSampleRate);
    ASSERT_FALSE(c->pcm.empty());
    for (float v : c->Samples()) ASSERT_TRUE(std::isfinite(v) && v >= -1.0f && v <= 1.0f) << v;
  }
  EXPECT_EQ(snd.Get("noSuchSound"), nullptr);
}

TEST(Sounds, EngineHumLoopsWithoutASeam) {
  const engine::AudioClip& hum = Made().EngineHum();
  const std::vector<float> s = hum.Samples();
  // Played in a loop, the step from the last sample back to the first is an
  // ordinary step of the wave, and the level does not jump either.
  EXPECT_LE(std::abs(s.front() - s.back()), MaxStep(s));
  const size_t w = 2205;  // 50 ms
  EXPECT_NEAR(Rms(s, 0, w), Rms(s, s.size() - w, s.size()), 0.25f * Rms(s, 0, s.size()));
  EXPECT_GT(Rms(s, 0, s.size()), 0.1f);
  EXPECT_GE(hum.LengthSeconds(), 0.5f);
}

TEST(Sounds, FuelWarningIsAShortBeepEndingInSilence) {
  const engine::AudioClip& beep = Made().FuelWarning();
  EXPECT_LE(beep.LengthSeconds(), 1.0f);
  const std::vector<float> s = beep.Samples();
  EXPECT_GT(Rms(s, 0, s.size() / 4), 0.1f);
  // Restarted whenever it ends, it must not click at the joint.
  EXPECT_FLOAT_EQ(s.back(), 0.0f);
  EXPECT_FLOAT_EQ(s.front(), 0.0f);
}

TEST(Sounds, MusicTracksAreLongDistinctAndEndOnTheirOwn) {
  const std::vector<engine::AudioClip>& music = Made().Music();
  ASSERT_GE(music.size(), 3u);
  for (size_t i = 0; i < music.size(); ++i) {
    const engine::AudioClip& t = music[i];
    SCOPED_TRACE(t.name);
    EXPECT_GE(t.LengthSeconds(), 40.0f);
    const std::vector<float> s = t.Samples();
    const size_t rate = static_cast<size_t>(t.sampleRate);
    // Music all the way through the body, not a silent stretch.
    for (size_t sec = 1; sec + 4 < s.size() / rate; sec += 5)
      EXPECT_GT(Rms(s, sec * rate, (sec + 1) * rate), 0.05f) << "second " << sec;
    // Faded out and silent at the very end, so the next track starts clean.
    EXPECT_LT(Rms(s, s.size() - rate, s.size()), 0.5f * Rms(s, 10 * rate, 20 * rate));
    EXPECT_EQ(s.back(), 0.0f);
    EXPECT_LT(std::abs(s.front()), 0.01f);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(music[j].pcm, t.pcm) << music[j].name;
  }
}

TEST(Sounds, SynthesisIsRepeatable) {
  const Sounds a, b;
  const auto ca = a.All(), cb = b.All();
  ASSERT_EQ(ca.size(), cb.size());
  for (size_t i = 0; i < ca.size(); ++i) EXPECT_EQ(ca[i]->pcm, cb[i]->pcm) << ca[i]->name;
}

// The samples as the game has always made them: how they are made (a piece
// at a time, a track composed twice through a window of a few seconds so it
// is never held whole as floats) must not change a single one.
TEST(Sounds, SamplesAreTheGamesOwn) {
  struct Want {
    const char* name;
    size_t samples;
    std::uint64_t fnv;
  };
  const Want want[] = {{"sndEngine", 44100, 0xdcb1409ad689df36ull},
                       {"sndFuelWarning", 22050, 0x609a42facde0a627ull},
                       {"musicTrack_0", 2160331, 0x852c49fab30942d7ull},
                       {"musicTrack_1", 1960075, 0xcccb3cd6d02ec33aull},
                       {"musicTrack_2", 2187981, 0xe2b6646b0337cc97ull}};
  const Sounds& snd = Made();
  for (const Want& w : want) {
    const engine::AudioClip* c = snd.Get(w.name);
    ASSERT_NE(c, nullptr) << w.name;
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the 16-bit samples
    for (std::int16_t v : c->pcm) {
      h ^= static_cast<std::uint16_t>(v);
      h *= 1099511628211ull;
    }
    EXPECT_EQ(c->pcm.size(), w.samples) << w.name;
    EXPECT_EQ(h, w.fnv) << w.name;
  }
}

// Made a piece at a time (as behind the game), every clip comes out as made
// at once; until its last piece a clip stays pending, the effects and the
// first track come first.
TEST(Sounds, MadeInPiecesTheClipsAreTheSameAndComeInPlaylistOrder) {
  const Sounds whole;
  Sounds later{Sounds::Later{}};
  const auto clips = later.All();
  for (const engine::AudioClip* c : clips) EXPECT_FALSE(c->Made()) << c->name;
  std::vector<int> madeAtPiece(clips.size(), -1);
  int pieces = 0;
  for (bool more = true; more;) {
    more = later.MakePiece();
    ++pieces;
    for (size_t i = 0; i < clips.size(); ++i)
      if (madeAtPiece[i] < 0 && clips[i]->Made()) madeAtPiece[i] = pieces;
  }
  EXPECT_TRUE(later.AllMade());
  EXPECT_FALSE(later.MakePiece());
  for (size_t i = 1; i < clips.size(); ++i) EXPECT_LT(madeAtPiece[i - 1], madeAtPiece[i]) << clips[i]->name;
  EXPECT_GT(pieces, 20);  // a track takes many pieces, not one
  const auto want = whole.All();
  for (size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i]->pcm, want[i]->pcm) << clips[i]->name;
}

// The audio device's thread may go on mixing while the process exits under
// it: the shared clips must outlive every static. A handler registered before
// they are made runs after their statics would have gone, and reads them.
const engine::AudioClip* gHum = nullptr;
const engine::AudioClip* gClick = nullptr;
void ReadClipsLate() {
  float sum = 0;
  for (const engine::AudioClip* c : {gHum, gClick})
    for (std::size_t i = 0; c && i < c->Size(); ++i) sum += c->Sample(i);
  std::_Exit(std::isfinite(sum) ? 0 : 3);
}

TEST(Sounds, TheSharedClipsOutliveTheStaticsAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing made yet
  EXPECT_EXIT(
      {
        std::atexit(ReadClipsLate);
        gClick = &EffectSounds::Shared().All().front();
        const Sounds& s = Sounds::Shared();
        gHum = s.Get("sndEngine");
        for (int i = 0; i < 2000 && gHum && !gHum->Made(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::exit(gHum && gHum->Made() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace underdig
