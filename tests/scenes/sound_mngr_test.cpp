/*
 * Runs SoundMngr in a headless host and checks which track plays, what level is heard and which
 * switches are stored. Most tests load a small scene of constant-level clips, where a track lasts
 * one second, so playlist timing can be worked out by hand; the last two load the Mine scene with
 * its own sounds. The builder reads the global gTrackCount, so that must be set before a load. A
 * manager lives on through scene switches, so a test that needs a new one unloads first.
 */
#include "view/sound_mngr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/audio_clip.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/headless/headless_host.h"
#include "robot/roby.h"
#include "scene_fixture.h"
#include "scenes/sounds.h"
#include "world/us.h"

namespace underdig {
namespace {

using engine::AudioClip;
using engine::AudioSource;

// Tracks of one second each, told apart by their level.
const std::vector<AudioClip>& ShortTracks() {
  // Audio sources keep plain pointers to these clips, so the storage has to outlast every scene; a
  // function-local static does.
  static const std::vector<AudioClip> tracks = [] {
    std::vector<AudioClip> t(3);
    for (size_t i = 0; i < t.size(); ++i) {
      t[i].name = "track" + std::to_string(i);
      // Track 0 sits at 0.1, track 1 at 0.2 and track 2 at 0.3, so the mixed peak alone tells
      // which one is heard.
      t[i].SetSamples(std::vector<float>(44100, 0.1f * static_cast<float>(i + 1)));
    }
    return t;
  }();
  return tracks;
}
const AudioClip& Hum() {
  static const AudioClip hum = [] {
    AudioClip c;
    c.name = "hum";
    // A tenth of a second: the engine source loops it, the warning source does not.
    c.SetSamples(std::vector<float>(4410, 0.3f));
    return c;
  }();
  return hum;
}

// A global because a scene builder receives nothing but the scene. It must stay within 0 to 3, as
// the builder indexes ShortTracks() unchecked.
int gTrackCount = 3;

// A scene that holds only a sound manager with gTrackCount short tracks.
void BuildSoundScene(engine::Scene& scene) {
  engine::SceneObject* go = scene.CreateObject("SoundMngr");
  // The tracks are not handed to the manager anywhere; they only share its object. The hum and the
  // warning sit on child objects and are assigned by pointer below.
  for (int i = 0; i < gTrackCount; ++i) go->AddComponent<AudioSource>()->clip = &ShortTracks()[i];
  auto* hum = scene.CreateObject("audioEngine", go)->AddComponent<AudioSource>();
  hum->clip = &Hum();
  hum->loop = true;
  auto* warn = scene.CreateObject("audioFuelWarning", go)->AddComponent<AudioSource>();
  warn->clip = &Hum();
  auto* m = go->AddComponent<SoundMngr>();
  m->audioEngine = hum;
  m->audioFuelWarning = warn;
}

class SoundMngrTest : public SceneTest {
 protected:
  // The count is reset because a global keeps the value the previous test in the same process gave
  // it.
  SoundMngrTest() {
    gTrackCount = 3;
    engine::SceneManager::RegisterScene("SoundA", BuildSoundScene);
    // The same builder under a second name, so that switching from SoundA to SoundB brings a
    // second manager into being while the first is alive.
    engine::SceneManager::RegisterScene("SoundB", BuildSoundScene);
  }
  // Runs one frame after the load, so the tests see the manager already started.
  void Load(int tracks) {
    gTrackCount = tracks;
    host.LoadScene("SoundA");
    host.Step();
  }
  // The track playing now, -1 when none.
  static int Playing() {
    // Needs a live manager. If two tracks ever played together, the lower index would be reported.
    const auto& tracks = SoundMngr::ins->Tracks();
    for (size_t i = 0; i < tracks.size(); ++i)
      if (tracks[i]->IsPlaying()) return static_cast<int>(i);
    return -1;
  }
  HeadlessHost host;
};

TEST_F(SoundMngrTest, FirstRunHasBothSwitchesOnAndPlaysTheFirstTrack) {
  Load(3);
  ASSERT_NE(SoundMngr::ins, nullptr);
  EXPECT_TRUE(SoundMngr::IsMusic());
  EXPECT_TRUE(SoundMngr::IsSoundFx());
  EXPECT_EQ(Playing(), 0);
  // A peak of 0.1 is track 0 by itself: track 1 would give 0.2 and the hum 0.3. The tolerance
  // leaves room for storing samples in 16 bits.
  EXPECT_NEAR(host.LastPeak(), 0.1f, 1e-4f);
}

// Only the exact value 1 means on. The values 2 and -1 would pass a plain non-zero test, so they
// are the telling cases.
TEST_F(SoundMngrTest, AStoredSwitchReadsOnOnlyForOne) {
  struct Case {
    int music, fx;
    bool musicOn, fxOn;
  } cases[] = {{1, 1, true, true}, {0, 1, false, true}, {2, 0, false, false}, {1, -1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.music) + "/" + std::to_string(c.fx));
    settings.SetInt("bMusic", c.music);
    settings.SetInt("bSoundFx", c.fx);
    settings.Commit();
    // Without the unload, the manager of the previous case would survive the load and no new one
    // would read the values just stored.
    engine::SceneManager::Unload();
    Load(3);
    EXPECT_EQ(SoundMngr::IsMusic(), c.musicOn);
    EXPECT_EQ(SoundMngr::IsSoundFx(), c.fxOn);
    EXPECT_EQ(Playing(), c.musicOn ? 0 : -1);
  }
}

TEST_F(SoundMngrTest, ThePlaylistMovesOnWithinSixSecondsAndWraps) {
  Load(3);
  std::vector<int> order{Playing()};
  // One second per track, looked at every three seconds: a new one each three.
  for (int step = 0; step < 60 * 13 + 30; ++step) {
    host.Step();
    const int now = Playing();
    // Silent gaps between tracks are skipped, and a track still playing is not entered again, so
    // only changes are listed.
    if (now >= 0 && now != order.back()) order.push_back(now);
  }
  // The loop runs 810 frames, 13.5 seconds at 60 a second. Changes at about 3, 6, 9 and 12 seconds
  // give four entries after the first, and the fourth entry shows the wrap to 0.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
}

TEST_F(SoundMngrTest, OneTrackIsReplayedAndNoTrackPlaysNothing) {
  Load(1);
  host.StepSeconds(2);  // the track has ended
  EXPECT_EQ(Playing(), -1);
  // Now about 3.5 seconds in: the look at 3 seconds restarted the track, which is still within its
  // one second.
  host.StepSeconds(1.5f);
  EXPECT_EQ(Playing(), 0);

  engine::SceneManager::Unload();
  Load(0);
  host.StepSeconds(10);
  // Ten seconds hold several looks at the playlist, and with nothing to move on to the index must
  // stay at 0.
  EXPECT_EQ(SoundMngr::ins->iTrackNo, 0);
  // Off and on again, so both stopping and starting run with an empty track list.
  SoundMngr::UpdateMusicSwitch();
  SoundMngr::UpdateMusicSwitch();
  host.StepSeconds(7);
  EXPECT_EQ(host.LastPeak(), 0.0f);
}

TEST_F(SoundMngrTest, MusicSwitchStoresAndRestartsTheTrackThatWasPlaying) {
  Load(3);
  // Track 1 started at about 3 seconds, so it is half way through when stopped. That makes a
  // resume differ from the restart checked at the end.
  host.StepSeconds(3.5f);  // into track 1
  ASSERT_EQ(Playing(), 1);
  SoundMngr::UpdateMusicSwitch();
  host.Step();
  EXPECT_EQ(Playing(), -1);
  EXPECT_EQ(host.LastPeak(), 0.0f);
  // The fallback passed to GetInt is the opposite of the expected value, so a key that was never
  // written fails the check.
  EXPECT_EQ(settings.GetInt("bMusic", 1), 0);
  host.StepSeconds(10);
  EXPECT_EQ(Playing(), -1);  // the routine is stopped
  SoundMngr::UpdateMusicSwitch();
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(settings.GetInt("bMusic", 0), 1);
  host.StepSeconds(0.5f);
  EXPECT_EQ(Playing(), 1);  // from its beginning: half a second in, still playing
}

TEST_F(SoundMngrTest, EffectsSwitchSilencesHumAndWarningButNotMusic) {
  Load(1);
  SoundMngr& s = *SoundMngr::ins;
  SoundMngr::PlayEngineSound(5.0f, 0.4f);
  SoundMngr::PlayFuelWarningSound(3.5f);
  EXPECT_TRUE(s.audioEngine->IsPlaying());
  // The requested 5.0 and 3.5 both end at 3.0, the upper limit of pitch, while the volume passes
  // through unchanged.
  EXPECT_EQ(s.audioEngine->pitch, 3.0f);
  EXPECT_EQ(s.audioEngine->volume, 0.4f);
  EXPECT_EQ(s.audioFuelWarning->pitch, 3.0f);
  SoundMngr::UpdateSoundFxSwitch();
  EXPECT_FALSE(s.audioEngine->IsPlaying());
  EXPECT_FALSE(s.audioFuelWarning->IsPlaying());
  EXPECT_EQ(settings.GetInt("bSoundFx", 1), 0);
  // Requests made while effects are off are dropped, not kept for later, as the check after
  // switching on again shows.
  SoundMngr::PlayEngineSound(1.0f, 0.2f);
  SoundMngr::PlayFuelWarningSound(1.0f);
  host.Step();
  EXPECT_FALSE(s.audioEngine->IsPlaying());
  EXPECT_EQ(Playing(), 0);
  SoundMngr::UpdateSoundFxSwitch();
  EXPECT_FALSE(s.audioEngine->IsPlaying());  // turning on starts nothing by itself
  SoundMngr::PlayEngineSound(1.0f, 0.2f);
  EXPECT_TRUE(s.audioEngine->IsPlaying());
  SoundMngr::PauseEngineSound();
  EXPECT_FALSE(s.audioEngine->IsPlaying());
}

TEST_F(SoundMngrTest, TheFirstManagerSurvivesSceneSwitchesAndLaterCopiesGo) {
  Load(3);
  SoundMngr* first = SoundMngr::ins;
  // Past the 3 second change, so track 1 is playing. A manager that had started over would be on
  // track 0, which makes the last check meaningful.
  host.StepSeconds(3.2f);
  engine::SceneManager::LoadScene("SoundB");
  host.Step();
  host.Step();
  EXPECT_EQ(SoundMngr::ins, first);
  int managers = 0;
  // Counts the components themselves, since an unchanged ins would not reveal a second manager
  // left in the scene.
  for (const auto& o : engine::SceneManager::Current()->Objects())
    if (o->GetComponent<SoundMngr>()) ++managers;
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(Playing(), 1);  // the music went on
}

TEST_F(SoundMngrTest, WithoutAManagerEveryOperationDoesNothing) {
  ASSERT_EQ(SoundMngr::ins, nullptr);
  SoundMngr::StartMusic();
  SoundMngr::StopMusic();
  SoundMngr::PlayEngineSound(1, 1);
  SoundMngr::PauseEngineSound();
  SoundMngr::PlayFuelWarningSound(1);
  SoundMngr::UpdateMusicSwitch();
  SoundMngr::UpdateSoundFxSwitch();
  EXPECT_FALSE(SoundMngr::IsMusic());
  EXPECT_FALSE(SoundMngr::IsSoundFx());
  // Getting the fallback 7 back proves that the music switch wrote no key.
  EXPECT_EQ(settings.GetInt("bMusic", 7), 7);
}

// 16-bit mono PCM.
void WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  // Writes the integer's bytes as they lie in memory, which gives the little-endian order of WAV
  // on a little-endian machine only.
  auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
  // header, then the samples. For 100 samples that is 36 + 200 = 236.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float s : samples) {
    // Clamped before scaling, because a mix beyond full scale would not fit in 16 bits.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
    f.write(reinterpret_cast<const char*>(&v), 2);
  }
}

struct Level {
  float rms = 0, peak = 0;
};
// Covers from up to but not including to, and gives zeros for an empty range. The mean divides by
// to - from, so both marks must lie inside the recording.
Level Measure(const std::vector<float>& s, size_t from, size_t to) {
  Level l;
  double sum = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    l.peak = std::max(l.peak, std::fabs(s[i]));
  }
  l.rms = to > from ? static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))) : 0;
  return l;
}

// The real game on the surface: music and the engine at rest, music alone,
// the engine alone, then nothing, switched as the pause menu does.
// UNDERDIG_AUDIO_WAV names a file to keep the recording in, for sox.
TEST_F(SoundMngrTest, TheGameSoundsMusicAndEngineUnclippedAndTheSwitchesSilenceThem) {
  Sounds::Shared().WaitUntilMade();  // made behind the game; here it is listened to from the start
  settings.SetInt("listSlotGameIds_0", 2);
  settings.SetInt("iSlotNo", 0);
  settings.SetInt("g_2_iTutorialNo", 4);
  settings.Commit();
  host.LoadScene("Mine");
  std::vector<float> rec;
  // The host appends to rec while it steps, so it is detached with nullptr before the samples are
  // measured.
  host.RecordAudio(&rec);
  std::vector<size_t> marks;
  auto phase = [&](float seconds) {
    host.StepSeconds(seconds);
    // Each mark is the end of its phase and so the start of the next: phase 1 lies between
    // marks[0] and marks[1].
    marks.push_back(rec.size());
  };
  phase(3);
  ASSERT_NE(SoundMngr::ins, nullptr);
  EXPECT_TRUE(SoundMngr::ins->audioEngine->IsPlaying());
  EXPECT_NE(Playing(), -1);
  SoundMngr::UpdateSoundFxSwitch();
  phase(2);
  // Switching effects on starts no sound by itself, so the hum of this phase relies on the running
  // game asking for it again.
  SoundMngr::UpdateSoundFxSwitch();
  SoundMngr::UpdateMusicSwitch();
  phase(2);
  SoundMngr::UpdateSoundFxSwitch();
  phase(1);
  host.RecordAudio(nullptr);
  if (const char* out = std::getenv("UNDERDIG_AUDIO_WAV")) WriteWav(out, rec, 44100);

  // Each phase measured from a tenth of a second in, past the switch.
  const size_t lead = 4410;
  const Level both = Measure(rec, lead, marks[0]);
  const Level music = Measure(rec, marks[0] + lead, marks[1]);
  const Level hum = Measure(rec, marks[1] + lead, marks[2]);
  const Level quiet = Measure(rec, marks[2] + lead, marks[3]);
  EXPECT_GT(music.rms, 0.02f);
  EXPECT_GT(hum.rms, 0.02f);
  EXPECT_GT(both.rms, hum.rms);
  for (const Level& l : {both, music, hum}) EXPECT_LT(l.peak, 0.99f);
  // Exactly zero: with both switches off nothing at all may reach the mix.
  EXPECT_EQ(quiet.peak, 0.0f);
  EXPECT_EQ(settings.GetInt("bSoundFx", 1), 0);
  EXPECT_EQ(settings.GetInt("bMusic", 1), 0);
}

TEST_F(SoundMngrTest, TheHumStopsWithTheRobotWhileTheMusicGoesOn) {
  settings.SetInt("listSlotGameIds_0", 2);
  settings.SetInt("iSlotNo", 0);
  settings.SetInt("g_2_iTutorialNo", 4);
  settings.Commit();
  host.LoadScene("Mine");
  host.StepSeconds(1);
  ASSERT_TRUE(SoundMngr::ins->audioEngine->IsPlaying());
  engine::SceneManager::LoadScene("Welcome");
  // The manager outlives the Mine scene but the robot does not, so the hum has to be stopped when
  // the robot goes.
  host.StepFrames(2);
  EXPECT_EQ(engine::SceneManager::Current()->Name(), "Welcome");
  EXPECT_FALSE(SoundMngr::ins->audioEngine->IsPlaying());
  EXPECT_NE(Playing(), -1);
}

}  // namespace
}  // namespace underdig
