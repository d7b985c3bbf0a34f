// Prints digests of the parcel format's float text over a fixed set of
// floats: every exact halfway case at the seventh digit, the floats next to
// each power of ten and at the ends of the range, and every 1031st bit
// pattern. The browser build must print the same line as the desktop build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/float_text.h"
#include "world/parcel_file.h"

using underdig::FloatText;
using underdig::ParcelFile;

namespace {

struct Digest {
  uint64_t written = 0xcbf29ce484222325ull;  // FNV-1a over every text and a separator
  uint64_t parsed = 0xcbf29ce484222325ull;   // over the bits read back from every 16th
  uint64_t count = 0;

  static void Mix(uint64_t& h, unsigned char c) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  void Add(float f) {
    const std::string text = ParcelFile::FormatFloat(f);
    for (char c : text) Mix(written, static_cast<unsigned char>(c));
    Mix(written, '\n');
    if (count++ % 16 == 0) {
      const std::optional<float> back = ParcelFile::ParseFloat(text);
      const uint32_t bits = back ? FloatText::BitsOf(*back) : 0xffffffffu;
      for (int i = 0; i < 4; ++i) Mix(parsed, static_cast<unsigned char>(bits >> (8 * i)));
    }
  }
};

}  // namespace

int main() {
  Digest d;
  // T * 10^-k with T an 8-digit integer ending in 5 is a float when T / 5^k
  // is an integer below 2^24.
  uint64_t pow5 = 1;
  for (int k = 0; k <= 11; ++k, pow5 *= 5) {
    for (uint64_t t = 10000005; t < 100000000; t += 10) {
      if (t % pow5 == 0 && t / pow5 < (1u << 24)) {
        const float f = std::ldexp(static_cast<float>(t / pow5), -k);
        d.Add(f);
        d.Add(-f);
      }
    }
  }
  for (int p = -45; p <= 38; ++p) {
    float down = static_cast<float>(std::pow(10.0, p)), up = down;
    for (int i = 0; i < 4; ++i) {
      d.Add(down);
      d.Add(up);
      down = std::nextafter(down, 0.0f);
      up = std::nextafter(up, std::numeric_limits<float>::infinity());
    }
  }
  for (float f : {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(), 0.0f, -0.0f,
                  1e7f, std::nextafter(1e7f, 0.0f)})
    d.Add(f);
  for (uint64_t bits = 0; bits < (1ull << 32); bits += 1031)
    d.Add(FloatText::FromBits(static_cast<uint32_t>(bits)));
  std::printf("float-text %llu written %016llx parsed %016llx\n", static_cast<unsigned long long>(d.count),
              static_cast<unsigned long long>(d.written), static_cast<unsigned long long>(d.parsed));
  return 0;
}
