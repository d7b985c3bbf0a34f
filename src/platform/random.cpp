#include "platform/random.h"

#include <cmath>

namespace underdig {

Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::Seed(std::uint64_t seed) { engine_.seed(seed); }

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // Own arithmetic instead of std::uniform_int_distribution, whose draws differ
  // between standard libraries; a seeded world must look the same everywhere.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do {
    v = engine_();
  } while (v >= limit);
  return static_cast<int>(a + static_cast<std::int64_t>(v % span));
}

float Random::Range(float a, float b) {
  if (!(b > a)) return a;
  // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
  const std::uint64_t steps = 1u << 24;
  const std::uint64_t v = engine_() % (steps + 1);
  const float t = static_cast<float>(v) / static_cast<float>(steps);
  return std::fmin(b, a + (b - a) * t);
}

}  // namespace underdig
