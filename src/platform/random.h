#pragma once
#include <cstdint>
#include <random>

namespace underdig {

// The one source of random numbers; a fixed seed repeats a whole run.
// The draws are virtual so a test can script them exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed = 5489u);
  virtual ~Random() = default;

  void Seed(std::uint64_t seed);
  // Uniform integer in [a, b), b excluded; a when a equals b (or b < a).
  virtual int Range(int a, int b);
  // Uniform float in [a, b], both ends included.
  virtual float Range(float a, float b);

 private:
  std::mt19937_64 engine_;
};

}  // namespace underdig
