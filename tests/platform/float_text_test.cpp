#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using underdig::FloatText;

namespace {

struct Digits {
  std::string digits;
  int exponent = 0;
  bool operator==(const Digits&) const = default;
};

Digits Seven(float f) {
  char d[7];
  int e = 0;
  FloatText::SevenDigits(f, d, e);
  return {std::string(d, 7), e};
}

// The exact decimal expansion of the float through the standard library
// (a double holds it exactly; 120 significant digits hold every float),
// rounded at the seventh digit by looking at the eighth.
Digits Reference(float f) {
  char buf[160];
  char* end =
      std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::scientific, 119).ptr;
  std::string all(1, buf[0]);
  all.append(buf + 2, buf + 2 + 119);
  int exponent = std::atoi(std::string(buf + 2 + 119 + 1, end).c_str());
  std::string seven = all.substr(0, 7);
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && seven[static_cast<size_t>(i)] == '9') seven[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++seven[static_cast<size_t>(i)];
    } else {
      seven = "1000000";
      ++exponent;
    }
  }
  return {seven, exponent};
}

// Floats next to every power of ten the type reaches, and its ends.
std::vector<float> Boundaries() {
  std::vector<float> out = {std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            1e7f,
                            1e-4f,
                            1e-5f};
  for (int p = -45; p <= 38; ++p) {
    const float near = static_cast<float>(std::pow(10.0, p));
    float down = near, up = near;
    for (int i = 0; i < 4; ++i) {
      out.push_back(down);
      out.push_back(up);
      down = std::nextafter(down, 0.0f);
      up = std::nextafter(up, std::numeric_limits<float>::infinity());
    }
  }
  return out;
}

}  // namespace

TEST(FloatTextTest, SevenDigitsAreTheExactExpansionRounded) {
  for (float f : Boundaries()) {
    if (std::isfinite(f) && f > 0) {
      ASSERT_EQ(Seven(f), Reference(f)) << f;
    }
  }
  // Every 4093rd bit pattern reaches every exponent and many digit patterns.
  for (uint32_t bits = 1; bits < 0x7f800000u; bits += 4093) {
    const float f = FloatText::FromBits(bits);
    ASSERT_EQ(Seven(f), Reference(f)) << bits;
  }
}

// An exact halfway case is T * 10^-k with T an 8-digit integer ending in 5;
// it is a float when T / 5^k is an integer below 2^24. Each rounds away.
TEST(FloatTextTest, EveryHalfwayCaseRoundsAwayFromZero) {
  long long ties = 0;
  uint64_t pow5 = 1;
  for (int k = 0; k <= 11; ++k, pow5 *= 5) {
    for (uint64_t t = 10000005; t < 100000000; t += 10) {
      if (t % pow5 != 0 || t / pow5 >= (1u << 24)) continue;
      const float f = std::ldexp(static_cast<float>(t / pow5), -k);
      uint64_t up = t / 10 + 1;
      int exponent = 7 - k;
      if (up == 10000000) {
        up = 1000000;
        ++exponent;
      }
      const Digits want{std::to_string(up), exponent};
      ASSERT_EQ(Seven(f), want) << t << "e-" << k;
      ++ties;
    }
  }
  EXPECT_GT(ties, 10'000'000);
}

TEST(FloatTextTest, ParsesAsTheStandardParserDoes) {
  std::vector<std::string> texts;
  char buf[160];
  auto add = [&](double v, int precision) {
    texts.emplace_back(buf,
                       std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision).ptr);
  };
  for (uint32_t bits = 1; bits < 0x7f7fffffu; bits += 40009) {
    const float a = FloatText::FromBits(bits), b = FloatText::FromBits(bits + 1);
    const double mid = (static_cast<double>(a) + b) / 2;  // exact in a double
    add(mid, 119);                                        // the halfway point itself: ties to even
    add(std::nextafter(mid, 0.0), 119);                   // just below and just above
    add(std::nextafter(mid, 1e300), 119);
    add(a, 6);  // as the game writes them
    add(a, 8);
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string t = std::to_string(rng() % 100000000);
    t.insert(t.size() / 2, ".");
    t += "e" + std::to_string(static_cast<int>(rng() % 100) - 55);
    texts.push_back(t);
  }
  // Long texts: past the 120 digits kept, only whether any further digit is
  // nonzero may count.
  texts.push_back(
      "1.00000005960464477539062500000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000001");
  texts.push_back(
      "1.00000005960464477539062500000000000000000000000000000000000000000000000000000000000000000000000000"
      "000000000000000000000000000000000");
  texts.push_back(std::string(130, '9') + "e-130");
  texts.push_back("0." + std::string(60, '0') + "1");
  for (const std::string& t : texts) {
    float want = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), want);
    if (ec != std::errc()) continue;  // out of range: the table below covers those
    const std::optional<float> got = FloatText::ParseDecimal(t);
    ASSERT_TRUE(got.has_value()) << t;
    ASSERT_EQ(FloatText::BitsOf(*got), FloatText::BitsOf(want)) << t;
  }
}

TEST(FloatTextTest, ParsesOnlyThePlainDecimalForm) {
  const struct {
    const char* text;
    float value;
  } good[] = {
      {"0", 0.0f},
      {"000", 0.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"1E+07", 1e7f},
      {"1e-05", 1e-5f},
      {"1e39", INFINITY},
      {"3.4028236e38", INFINITY},
      {"3.4028235e38", 3.4028235e38f},
      {"1e-46", 0.0f},
      {"1e-45", 1e-45f},
      {"7.1e-46", 1e-45f},  // more than half the smallest step rounds up to it
      {"1e99999999999999999999", INFINITY},
      {"0e99999999999", 0.0f},
      {"0.000000000000000000000000000000000000000000000000000001e60", 1e6f},
  };
  for (const auto& c : good) {
    const std::optional<float> got = FloatText::ParseDecimal(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(FloatText::BitsOf(*got), FloatText::BitsOf(c.value)) << c.text;
  }
  for (const char* bad :
       {"", ".", "e5", "1e", "1e+", "-1", "+1", " 1", "1 ", "1.5.2", "0x1p3", "inf", "1,5"}) {
    EXPECT_EQ(FloatText::ParseDecimal(bad), std::nullopt) << bad;
  }
}

// The replay files' hexadecimal floats: written as std::to_chars writes
// them, read as std::from_chars reads them (a range error has no value).
TEST(FloatTextTest, HexadecimalFormIsTheStandardLibrarysBothWays) {
  std::vector<uint32_t> patterns = {0,          1,          2,          0x7fffff,  0x800000,
                                    0x7f7fffff, 0x7f800000, 0x7fc00000, 0x3f800000};
  for (uint32_t bits = 0; bits < 0xffffffffu - 2003; bits += 2003) patterns.push_back(bits);
  char mine[32], theirs[64];
  for (uint32_t bits : patterns) {
    const float f = FloatText::FromBits(bits);
    if (std::isnan(f)) continue;  // the sign of a NaN is no concern here
    const std::string a(mine, FloatText::WriteHex(mine, f));
    const std::string b(theirs, std::to_chars(theirs, theirs + sizeof theirs, f, std::chars_format::hex).ptr);
    ASSERT_EQ(a, b) << bits;
  }
  std::vector<std::string> texts = {"1",
                                    "1.",
                                    ".8p1",
                                    "1P+2",
                                    "1.0000008p+0",
                                    "1.0000018p+0",
                                    "1.fffffffp+127",
                                    "1.ffffffp+127",
                                    "1.fffffe8p+127",
                                    "0.000002p-126",
                                    "0.8p-125",
                                    "1p-126",
                                    "0.ffffff8p-126",
                                    "1.000000800000000000001p+0",
                                    "1p99999999999",
                                    "1p",
                                    "1p+",
                                    "p1",
                                    "+1p0",
                                    "-1.8p+3",
                                    "0x1p0",
                                    "inf",
                                    "nan",
                                    "",
                                    "-",
                                    "0p+0",
                                    "00000000000000000000001.8p-2",
                                    "ABCDEFp-20",
                                    "abcdef.123456789abcdefp-3"};
  std::mt19937_64 rng(11);
  for (int i = 0; i < 50000; ++i) {
    const float f = FloatText::FromBits(static_cast<uint32_t>(rng()));
    texts.emplace_back(theirs, std::to_chars(theirs, theirs + sizeof theirs, f, std::chars_format::hex).ptr);
    const std::string extra = std::to_string(rng() % 1000);  // more digits: rounding from longer texts
    if (texts.back().find('p') != std::string::npos && texts.back().find('.') != std::string::npos)
      texts.push_back(texts.back().insert(texts.back().find('p'), extra));
  }
  for (const std::string& t : texts) {
    float want = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), want, std::chars_format::hex);
    const bool taken = ec == std::errc() && end == t.data() + t.size() && std::isfinite(want);
    const std::optional<float> got = FloatText::ParseHex(t);
    ASSERT_EQ(got.has_value(), taken) << t;
    if (taken) {
      ASSERT_EQ(FloatText::BitsOf(*got), FloatText::BitsOf(want)) << t;
    }
  }
}
