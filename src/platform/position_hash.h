#pragma once
#include <cstdint>

namespace underdig {

// A stable hash of a grid position: the same x, y and seed always give the
// same value on every platform, so generated pictures and per-cell looks
// repeat exactly without storing anything.
inline std::uint32_t PositionHash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

}  // namespace underdig
