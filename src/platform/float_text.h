#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace underdig {

// Float <-> decimal text in plain integer arithmetic, so that every build
// (whatever its standard library offers) writes and reads the same bytes.
class FloatText {
 public:
  // The seven leading significant digits of a positive finite float,
  // rounded half away from zero, and the decimal exponent of the first
  // (12345665 -> "1234567", 7). Exact: no floating-point step.
  static void SevenDigits(float positive, char (&digits)[7], int& exponent);

  // An unsigned decimal number: digits with an optional fraction
  // ("12", "1.5", ".5", "5.") and an optional exponent ("e-3", "E+07"),
  // nothing else. Correctly rounded; beyond the float range it saturates to
  // infinity, below it rounds to zero.
  static std::optional<float> ParseDecimal(std::string_view text);

  // The hexadecimal form "[-]h.hhhhhhp[+-]d" (1.8p+0 is 1.5), exact both
  // ways: as std::to_chars(..., chars_format::hex) writes it (at most 16
  // characters; "inf", "nan" for those). The reader takes that form
  // (leading '-' allowed; the exponent optional), rounds ties to even and,
  // as std::from_chars, has no value for a result beyond the float range or
  // one that rounds to zero.
  static char* WriteHex(char* out, float value);
  static std::optional<float> ParseHex(std::string_view text);

  static uint32_t BitsOf(float value);
  static float FromBits(uint32_t bits);
};

}  // namespace underdig
