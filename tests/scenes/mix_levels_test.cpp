#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/audio_clip.h"
#include "platform/engine/audio_source.h"
#include "play_fixture.h"
#include "scenes/sounds.h"
#include "view/sound_mngr.h"

namespace underdig {
namespace {

// Level in dB of what a clip leaves below 300 Hz (a second-order Butterworth
// low-pass, as a listener's ear parts a hum from a tune's bass), played at volume.
double BassDb(const engine::AudioClip& clip, float volume) {
  const double w = 2 * 3.14159265358979 * 300 / clip.sampleRate, q = std::sqrt(0.5);
  const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
  const double b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, sum = 0;
  const std::vector<float> s = clip.Samples();
  for (float xf : s) {
    const double x = xf * volume;
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    sum += y * y;
  }
  return 10 * std::log10(sum / static_cast<double>(s.size()));
}

class MixLevelsTest : public PlayTest {};

// The engine hum, at the quietest volume the robot plays it (at rest), is
// heard under every track: below 300 Hz it stands at least 3 dB over the
// music's bass at the music's own volume.
TEST_F(MixLevelsTest, TheHumIsHeardUnderEveryTrack) {
  Sounds::Shared().WaitUntilMade();
  ASSERT_NE(SoundMngr::ins, nullptr);
  ASSERT_NE(SoundMngr::ins->audioEngine, nullptr);
  const double hum = BassDb(*SoundMngr::ins->audioEngine->clip, Roby::fSndEngineVolumeReady);
  ASSERT_FALSE(SoundMngr::ins->Tracks().empty());
  for (const engine::AudioSource* track : SoundMngr::ins->Tracks()) {
    EXPECT_TRUE(track->music) << track->clip->name << " is ducked under the effects";
    EXPECT_GE(hum - BassDb(*track->clip, track->volume), 3.0) << track->clip->name;
  }
}

}  // namespace
}  // namespace underdig
