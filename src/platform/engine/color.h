#pragma once
#include <cstdint>

namespace underdig::engine {

// Channels 0..1; multiplied into a sprite's pixels when drawn.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  // 0xRRGGBBAA, channels rounded and clamped to 0..255.
  std::uint32_t Rgba() const {
    auto c = [](float v) -> std::uint32_t {
      v = v < 0 ? 0 : (v > 1 ? 1 : v);
      return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
    };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | c(a);
  }
};

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
inline bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace underdig::engine
