/*
 * Holds every shared effect clip to the same limits of name, length, peak level and near-silent
 * first and last samples, so that none starts or ends with a click or stands out in loudness.
 */
#include "scenes/effect_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace underdig {
namespace {

// Largest swing from zero in either direction; a clip with no samples gives 0.
float Peak(const engine::AudioClip& c) {
  float m = 0;
  for (float v : c.Samples()) m = std::max(m, std::fabs(v));
  return m;
}

TEST(EffectSounds, EveryEffectIsShortNamedAtItsPeakAndStartsAndEndsQuiet) {
  const EffectSounds& fx = EffectSounds::Shared();
  ASSERT_EQ(fx.All().size(), static_cast<size_t>(EffectSounds::Id::Count));
  std::set<std::string> names;
  for (const engine::AudioClip& c : fx.All()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.name.rfind("snd", 0), 0u);
    names.insert(c.name);
    EXPECT_GT(c.LengthSeconds(), 0.03f);
    EXPECT_LE(c.LengthSeconds(), 1.0f);
    const float peak = Peak(c);
    const bool quiet = std::abs(peak - EffectSounds::kQuietPeak) < 1e-3f;
    EXPECT_TRUE(quiet || std::abs(peak - EffectSounds::kPeak) < 1e-3f) << peak;
    // -12 .. -3 dBFS as made; the mixer plays them at the effects volume.
    EXPECT_GE(20 * std::log10(peak), -12.0f);
    EXPECT_LE(20 * std::log10(peak), -3.0f);
    EXPECT_LT(std::fabs(c.Sample(0)), 0.01f);
    EXPECT_LT(std::fabs(c.Sample(c.Size() - 1)), 0.01f);
  }
  // The set drops repeats, so equal sizes mean no two effects share a name.
  EXPECT_EQ(names.size(), fx.All().size());
  EXPECT_EQ(fx.Get(EffectSounds::Id::Blast).name, "sndBlast");
}

}  // namespace
}  // namespace underdig
