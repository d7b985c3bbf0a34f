/*
 * Tests how playing sources become samples: resampling, looping, panning, ducking, clamping and
 * the end of a clip. A test sets up sources, calls Play, passes them to Sync so the mixer picks up
 * their state, then pulls frames and compares them. A further Sync after a pull comes before the
 * checks on which sources still play. The last test leaves syncing and pulling to the host.
 */
#include "platform/engine/mixer.h"

#include <gmock/gmock.h>

#include <cmath>

#include "engine_fixture.h"
#include "platform/engine/audio_clip.h"
#include "platform/engine/audio_source.h"

namespace underdig::engine {
namespace {

using ::testing::ElementsAreArray;
using ::testing::Pointwise;

class MixerTest : public EngineTest {
 protected:
  MixerTest() { ramp.SetSamples({0, 0.2f, 0.4f, 0.6f, 0.8f}); }
  AudioSource* AddSource(const AudioClip* clip) {
    auto* s = scene().CreateObject("snd")->AddComponent<AudioSource>();
    s->clip = clip;
    return s;
  }
  // The buffer starts at 9, far outside the valid range, so a sample that Mix leaves unwritten or
  // merely adds to shows up.
  std::vector<float> Pull(int frames, int channels = 1) {
    std::vector<float> out(static_cast<size_t>(frames * channels), 9.0f);
    mixer.Mix(out.data(), frames, channels);
    return out;
  }

  AudioClip ramp;
  // Separate from the mixer inside the host's engine, so the tests decide exactly when it syncs
  // and how many frames it produces.
  Mixer mixer;
};

// Within a step of the 16-bit samples clips keep.
MATCHER(Near, "") { return std::fabs(std::get<0>(arg) - std::get<1>(arg)) < 1e-4f; }

TEST_F(MixerTest, PitchResamplesLinearlyAndVolumeScales) {
  struct Case {
    float pitch, volume;
    int clipRate;
    bool loop;
    std::vector<float> want;
  };
  // The wanted values follow the read position. Pitch 2 with looping reads samples 0, 2, 4, then 6
  // and 8 wrapped by the length 5 to 1 and 3, then 0 and 2, which gives 0, 0.4, 0.8, 0.2, 0.6, 0,
  // 0.4. At pitch 0.5 every second frame falls halfway between two samples and gets their mean.
  const Case cases[] = {
      {1, 1, 44100, false, {0, 0.2f, 0.4f, 0.6f, 0.8f, 0, 0}},
      {2, 1, 44100, false, {0, 0.4f, 0.8f, 0, 0, 0, 0}},
      {0.5f, 1, 44100, false, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},
      {1, 1, 22050, false, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}},  // slower clip, same as half pitch
      {1, 0.5f, 44100, false, {0, 0.1f, 0.2f, 0.3f, 0.4f, 0, 0}},
      {1, 1, 44100, true, {0, 0.2f, 0.4f, 0.6f, 0.8f, 0, 0.2f}},
      {2, 1, 44100, true, {0, 0.4f, 0.8f, 0.2f, 0.6f, 0, 0.4f}},
      {0, 1, 44100, false, {0, 0, 0, 0, 0, 0, 0}},
      {-1, 2, 44100, false, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    AudioClip clip = ramp;
    clip.sampleRate = c.clipRate;
    AudioSource* s = AddSource(&clip);
    s->pitch = c.pitch;
    s->volume = c.volume;
    s->loop = c.loop;
    s->Play();
    mixer.Sync({s});
    EXPECT_THAT(Pull(7), Pointwise(Near(), c.want)) << "pitch " << c.pitch << " loop " << c.loop;
    // Stops the source and lets the mixer see it before clip, local to this pass, goes out of
    // scope, so no voice carries over into the next case.
    s->Stop();
    mixer.Sync({s});
  }
}

TEST_F(MixerTest, OneShotEndsLoopGoesOnAndBothFillEveryChannel) {
  AudioSource* once = AddSource(&ramp);
  AudioSource* looped = AddSource(&ramp);
  looped->loop = true;
  looped->volume = 0.5f;
  once->Play();
  looped->Play();
  mixer.Sync({once, looped});
  // The second frame is 0.2 from the one-shot plus 0.5 * 0.2 from the loop, 0.3 in all, written to
  // both channels.
  EXPECT_THAT(Pull(3, 2), Pointwise(Near(), std::vector<float>{0, 0, 0.3f, 0.3f, 0.6f, 0.6f}));
  Pull(10);
  mixer.Sync({once, looped});
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_TRUE(looped->IsPlaying());
  EXPECT_EQ(mixer.VoiceCount(), 1);

  // Played again it starts from the beginning.
  once->Play();
  mixer.Sync({once, looped});
  // The loop has played 3 + 10 = 13 frames and so stands at sample 3, giving 0.5 * 0.6 = 0.3. The
  // one-shot adds its first sample, 0.
  EXPECT_FLOAT_EQ(Pull(1)[0], 0 + 0.5f * ramp.Sample(13 % 5));
}

TEST_F(MixerTest, PanTurnsTheFarSideDown) {
  AudioClip flat;
  flat.SetSamples(std::vector<float>(8, 0.5f));
  struct Case {
    float pan, left, right;
  } cases[] = {{0, 0.5f, 0.5f}, {-1, 0.5f, 0}, {1, 0, 0.5f}, {0.5f, 0.25f, 0.5f}, {-3, 0.5f, 0}};
  for (const Case& c : cases) {
    AudioSource* s = AddSource(&flat);
    s->pan = c.pan;
    s->Play();
    mixer.Sync({s});
    const std::vector<float> out = Pull(2, 2);
    // Channels are interleaved, so indexes 2 and 3 are the left and right of the second frame.
    EXPECT_NEAR(out[2], c.left, 1e-4f) << c.pan;
    EXPECT_NEAR(out[3], c.right, 1e-4f) << c.pan;
    s->Stop();
    mixer.Sync({s});
  }
  // Mono output hears a panned source whole.
  AudioSource* s = AddSource(&flat);
  s->pan = 1;
  s->Play();
  mixer.Sync({s});
  EXPECT_NEAR(Pull(2, 1)[1], 0.5f, 1e-4f);
}

TEST_F(MixerTest, MusicDucksUnderAOneShotEffectAndComesBack) {
  AudioClip tune, beep, hum;
  // A constant tune makes each output sample 0.5 times the duck gain, wherever the loop stands.
  tune.SetSamples(std::vector<float>(44100, 0.5f));
  beep.SetSamples(std::vector<float>(8820, 0.0f));  // 0.2 s, silent: only the music is heard
  hum.SetSamples(std::vector<float>(44100, 0.0f));
  AudioSource* music = AddSource(&tune);
  music->music = true;
  music->loop = true;
  AudioSource* loop = AddSource(&hum);
  loop->loop = true;
  AudioSource* effect = AddSource(&beep);
  music->Play();
  loop->Play();
  mixer.Sync({music, loop, effect});
  EXPECT_NEAR(Pull(441).back(), 0.5f, 1e-4f);  // a looping effect (the hum) ducks nothing
  effect->Play();
  mixer.Sync({music, loop, effect});
  const std::vector<float> during = Pull(6615);  // 150 ms: five times the attack
  EXPECT_LT(during[10], 0.5f);
  EXPECT_GT(during[10], 0.5f * Mixer::kDuckGain);  // eased, not cut
  EXPECT_NEAR(during.back(), 0.5f * Mixer::kDuckGain, 0.01f);
  // 6615 + 2205 = 8820 frames, exactly the length of the beep.
  Pull(2205);  // the beep has ended
  mixer.Sync({music, loop, effect});
  EXPECT_NEAR(Pull(2 * 44100).back(), 0.5f, 0.01f);  // back up after five times the release
  EXPECT_GT(mixer.DuckGain(), 0.98f);
}

TEST_F(MixerTest, LoudMixIsClampedAndEmptyClipEnds) {
  AudioClip loud;
  loud.SetSamples({0.9f, -0.9f});
  AudioClip empty;
  AudioSource* a = AddSource(&loud);
  AudioSource* b = AddSource(&loud);
  AudioSource* e = AddSource(&empty);
  for (auto* s : {a, b, e}) s->Play();
  mixer.Sync({a, b, e});
  // The sums are 1.8 and -1.8, cut to the range -1 to 1; the empty clip adds nothing.
  EXPECT_THAT(Pull(2), ElementsAreArray({1.0f, -1.0f}));
  mixer.Sync({a, b, e});
  EXPECT_FALSE(e->IsPlaying());
}

// A clip still being made plays silent and does not end: once made it is
// heard from its start.
TEST_F(MixerTest, PendingClipIsSilentHeldAtItsStartUntilMade) {
  AudioClip later;
  later.MarkPending();
  AudioSource* s = AddSource(&later);
  s->Play();
  // Nine frames are pulled in all, three times the length of the coming clip. Had the position
  // moved on meanwhile, the clip would be over before it was heard.
  for (int frame = 0; frame < 3; ++frame) {
    mixer.Sync({s});
    EXPECT_THAT(Pull(3), ElementsAreArray({0.0f, 0.0f, 0.0f}));
  }
  EXPECT_TRUE(s->IsPlaying());
  later.SetSamples({0.2f, 0.4f, 0.6f});
  mixer.Sync({s});
  EXPECT_THAT(Pull(4), Pointwise(Near(), {0.2f, 0.4f, 0.6f, 0.0f}));
  mixer.Sync({s});
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(MixerTest, DisabledSourceStopsAndStaysStopped) {
  AudioSource* s = AddSource(&ramp);
  s->loop = true;
  s->Play();
  mixer.Sync({s});
  s->enabled = false;
  EXPECT_FALSE(s->IsPlaying());
  mixer.Sync({s});
  EXPECT_EQ(mixer.VoiceCount(), 0);
  s->enabled = true;
  // Enabling does not resume the sound; it takes a new Play().
  EXPECT_FALSE(s->IsPlaying());

  s->gameObject->SetActive(false);
  s->Play();  // ignored on an inactive object
  s->gameObject->SetActive(true);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(MixerTest, HostPullsSoundSoClipsEndOnTime) {
  AudioClip tone;
  tone.SetSamples(std::vector<float>(44100 / 10, 0.5f));  // 0.1 s
  AudioSource* s = AddSource(&tone);
  s->Play();
  host.Step();
  EXPECT_NEAR(host.LastPeak(), 0.5f, 1e-4f);
  // With the frame already stepped this passes the tone's 0.1 s.
  host.StepSeconds(0.1f);
  EXPECT_FALSE(s->IsPlaying());
  // Removes the source while tone still exists, as the host outlives this local clip.
  scene().Destroy(s->gameObject);
  host.Step();
  EXPECT_EQ(host.GetEngine().GetMixer().VoiceCount(), 0);
}

}  // namespace
}  // namespace underdig::engine
