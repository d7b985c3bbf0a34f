#pragma once
#include <cstdint>
#include <limits>

namespace underdig {

// Counters the player grows (coins, rewards, stones, keys, bombs, levels,
// depth) stop at the ends of int instead of wrapping round to the other sign.
constexpr int Saturate(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(v < lo ? lo : v > hi ? hi : v);
}

constexpr int SaturatingAdd(int a, int b) { return Saturate(std::int64_t{a} + b); }

constexpr int SaturatingMul(int a, int b) { return Saturate(std::int64_t{a} * b); }

}  // namespace underdig
