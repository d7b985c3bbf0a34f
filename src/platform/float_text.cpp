#include "platform/float_text.h"

#include <cstring>

namespace underdig {
namespace {

// An unsigned integer in 32-bit limbs, least significant first. The largest
// needed: a parsed text's 121 digits times 10^38 shifted by 150 bits, or a
// halfway point times 10^167 (about 700 bits).
struct BigUint {
  uint32_t limb[40] = {};
  int size = 0;

  explicit BigUint(uint64_t v = 0) {
    while (v) {
      limb[size++] = static_cast<uint32_t>(v);
      v >>= 32;
    }
  }
  void AddSmall(uint32_t add) {
    uint64_t carry = add;
    for (int i = 0; carry && i < size; ++i) {
      const uint64_t v = static_cast<uint64_t>(limb[i]) + carry;
      limb[i] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) limb[size++] = static_cast<uint32_t>(carry);
  }
  void MulPow10(int k) {
    for (; k >= 9; k -= 9) MulSmall(1000000000);
    uint32_t p = 1;
    for (; k > 0; --k) p *= 10;
    if (p > 1) MulSmall(p);
  }
  static int Compare(const BigUint& a, const BigUint& b) {
    if (a.size != b.size) return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
      if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
  }

  void MulSmall(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t v = static_cast<uint64_t>(limb[i]) * factor + carry;
      limb[i] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) limb[size++] = static_cast<uint32_t>(carry);
  }
  void ShiftLeft(int bits) {
    const int words = bits / 32, rest = bits % 32;
    if (rest) {
      uint32_t carry = 0;
      for (int i = 0; i < size; ++i) {
        const uint32_t v = limb[i];
        limb[i] = (v << rest) | carry;
        carry = v >> (32 - rest);
      }
      if (carry) limb[size++] = carry;
    }
    if (words && size) {
      for (int i = size - 1; i >= 0; --i) limb[i + words] = limb[i];
      for (int i = 0; i < words; ++i) limb[i] = 0;
      size += words;
    }
  }
  // Divides in place; returns the remainder.
  uint32_t DivSmall(uint32_t divisor) {
    uint64_t rem = 0;
    for (int i = size - 1; i >= 0; --i) {
      const uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<uint32_t>(cur / divisor);
      rem = cur % divisor;
    }
    while (size > 0 && limb[size - 1] == 0) --size;
    return static_cast<uint32_t>(rem);
  }
};

constexpr uint32_t kPow5_13 = 1220703125;  // 5^13, the largest power of five in 32 bits
constexpr uint32_t kBillion = 1000000000;
constexpr uint32_t kInfinityBits = 0x7f800000;

// The float with these bits (up to and including infinity, taken as 2^128,
// the next step past the largest float) as m * 2^q.
void Decode(uint32_t bits, uint64_t& m, int& q) {
  const uint32_t biased = bits >> 23;
  m = bits & 0x7fffffu;
  q = -149;
  if (biased != 0) {
    m |= 0x800000u;
    q = static_cast<int>(biased) - 150;
  }
}

// A decimal number as its significant digits (no leading zeros) and the
// power of ten of the last one.
struct Decimal {
  char digits[122];
  int count = 0;
  long long exponent = 0;
};

// Sign of (digits * 10^exponent) - (h * 2^p), both sides made integers.
int CompareWithHalfway(const Decimal& d, uint64_t h, int p) {
  BigUint left;
  for (int i = 0; i < d.count; ++i) {
    left.MulSmall(10);
    left.AddSmall(static_cast<uint32_t>(d.digits[i] - '0'));
  }
  BigUint right(h);
  if (d.exponent > 0) left.MulPow10(static_cast<int>(d.exponent));
  if (d.exponent < 0) right.MulPow10(static_cast<int>(-d.exponent));
  if (p < 0) left.ShiftLeft(-p);
  if (p > 0) right.ShiftLeft(p);
  return BigUint::Compare(left, right);
}

// Sign of the number minus the point halfway between the floats with bits k and k + 1.
int CompareWithMidpoint(const Decimal& d, uint32_t k) {
  uint64_t ma = 0, mb = 0;
  int qa = 0, qb = 0;
  Decode(k, ma, qa);
  Decode(k + 1, mb, qb);
  const int q = qa < qb ? qa : qb;
  return CompareWithHalfway(d, (ma << (qa - q)) + (mb << (qb - q)), q - 1);
}

}  // namespace

uint32_t FloatText::BitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FloatText::FromBits(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The float is m * 2^q with an integer m. For q >= 0 that is an integer; for
// q < 0 it is (m * 5^-q) / 10^-q. Either way its exact decimal expansion is
// the digits of one integer, and rounding half away from zero at the seventh
// digit is looking at the eighth.
void FloatText::SevenDigits(float positive, char (&digits)[7], int& exponent) {
  const uint32_t bits = BitsOf(positive) & 0x7fffffffu;
  const uint32_t biased = bits >> 23;
  uint32_t m = bits & 0x7fffffu;
  int q = -149;
  if (biased != 0) {
    m |= 0x800000u;
    q = static_cast<int>(biased) - 150;
  }
  while (m != 0 && (m & 1) == 0 && q < 0) {
    m >>= 1;
    ++q;
  }
  BigUint n;
  n.limb[0] = m;
  n.size = m ? 1 : 0;
  int scale = 0;  // the value is n / 10^scale
  if (q >= 0) {
    n.ShiftLeft(q);
  } else {
    scale = -q;
    int k = scale;
    for (; k >= 13; k -= 13) n.MulSmall(kPow5_13);
    uint32_t p = 1;
    for (; k > 0; --k) p *= 5;
    if (p > 1) n.MulSmall(p);
  }

  // Decimal digits of n, most significant first.
  uint32_t chunks[16];
  int count = 0;
  while (n.size > 0) chunks[count++] = n.DivSmall(kBillion);
  char text[16 * 9];
  int len = 0;
  for (int c = count - 1; c >= 0; --c) {
    char part[9];
    uint32_t v = chunks[c];
    for (int i = 8; i >= 0; --i, v /= 10) part[i] = static_cast<char>('0' + v % 10);
    int from = 0;
    if (c == count - 1)
      while (from < 8 && part[from] == '0') ++from;
    for (int i = from; i < 9; ++i) text[len++] = part[i];
  }
  if (len == 0) text[len++] = '0';

  exponent = len - 1 - scale;
  for (int i = 0; i < 7; ++i) digits[i] = i < len ? text[i] : '0';
  if (len > 7 && text[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
}

char* FloatText::WriteHex(char* out, float value) {
  const uint32_t bits = BitsOf(value);
  if (bits >> 31) *out++ = '-';
  const uint32_t biased = (bits >> 23) & 0xff, fraction = bits & 0x7fffffu;
  auto put = [&out](const char* s) {
    while (*s) *out++ = *s++;
    return out;
  };
  if (biased == 0xff) return put(fraction ? "nan" : "inf");
  if (biased == 0 && fraction == 0) return put("0p+0");
  static constexpr char kHex[] = "0123456789abcdef";
  *out++ = biased ? '1' : '0';
  uint32_t f = fraction << 1;  // 24 bits: six hexadecimal digits
  if (f) {
    *out++ = '.';
    for (int shift = 20; f; shift -= 4) {
      *out++ = kHex[(f >> shift) & 0xf];
      f &= (1u << shift) - 1;
    }
  }
  int exponent = biased ? static_cast<int>(biased) - 127 : -126;
  *out++ = 'p';
  *out++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  char digits[4];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent);
  while (n) *out++ = digits[--n];
  return out;
}

std::optional<float> FloatText::ParseHex(std::string_view s) {
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) ++i;
  // Up to 15 significant digits (60 bits) and whether any later one is
  // nonzero decide the rounding as the whole text does.
  uint64_t m = 0;
  int kept = 0;
  bool sticky = false, any = false, inFraction = false;
  long long e2 = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) break;
    any = true;
    if (m == 0 && d == 0) {
      if (inFraction) e2 -= 4;
    } else if (kept < 15) {
      m = m * 16 + static_cast<uint64_t>(d);
      ++kept;
      if (inFraction) e2 -= 4;
    } else {
      if (d) sticky = true;
      if (!inFraction) e2 += 4;
    }
  }
  if (!any) return std::nullopt;
  if (i < s.size() && (s[i] == 'p' || s[i] == 'P')) {
    ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) minus = s[i++] == '-';
    long long written = 0;
    size_t digits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits)
      if (written < 1'000'000'000LL) written = written * 10 + (s[i] - '0');
    if (digits == 0) return std::nullopt;
    e2 += minus ? -written : written;
  }
  if (i != s.size()) return std::nullopt;
  if (m == 0) return negative ? -0.0f : 0.0f;

  // m * 2^e2 to 24 bits, ties to even.
  int length = 0;
  for (uint64_t v = m; v; v >>= 1) ++length;
  const long long top = length - 1 + e2;  // the value is in [2^top, 2^(top+1))
  if (top > 127) return std::nullopt;
  if (top < -126) {
    // Below the normal range: rounded to a subnormal; one that rounds to
    // zero has no value.
    const long long drop = -149 - e2;
    uint64_t units = 0;
    if (drop > 63) {
      units = 0;
    } else if (drop > 0) {
      units = m >> drop;
      const uint64_t rest = m & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
      if (rest > half || (rest == half && (sticky || (units & 1)))) ++units;
    } else {
      units = m << -drop;
    }
    if (units == 0) return std::nullopt;
    return FromBits(static_cast<uint32_t>(units) | (negative ? 0x80000000u : 0u));
  }
  const long long q = top - 23;  // exponent of the last kept bit
  const long long drop = q - e2;
  uint64_t mantissa = m;
  if (drop <= 0) {
    mantissa = m << -drop;
  } else {
    mantissa = m >> drop;
    const uint64_t rest = m & ((uint64_t{1} << drop) - 1), half = uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (sticky || (mantissa & 1)))) ++mantissa;
  }
  int exponent = static_cast<int>(q);
  if (mantissa >> 24) {  // rounded up to the next power of two
    mantissa >>= 1;
    ++exponent;
  }
  if (exponent + 23 > 127) return std::nullopt;
  const uint32_t bits =
      (static_cast<uint32_t>(exponent + 150) << 23) | static_cast<uint32_t>(mantissa & 0x7fffffu);
  return FromBits(bits | (negative ? 0x80000000u : 0u));
}

std::optional<float> FloatText::ParseDecimal(std::string_view s) {
  // 120 digits, and a last 1 standing for any further nonzero ones, round
  // as the whole text would: a halfway point between two floats has fewer
  // than 115 significant digits.
  Decimal d;
  bool sticky = false;
  size_t i = 0, mantissaDigits = 0;
  long long shift = 0;  // power of ten of the kept digits' last one
  bool inFraction = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    ++mantissaDigits;
    const bool leadingZero = d.count == 0 && c == '0';
    if (!leadingZero && d.count < 120) {
      d.digits[d.count++] = c;
      if (inFraction) --shift;
    } else if (leadingZero) {
      if (inFraction) --shift;
    } else {
      if (!inFraction) ++shift;
      if (c != '0') sticky = true;
    }
  }
  if (mantissaDigits == 0) return std::nullopt;
  long long written = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    size_t expDigits = 0;
    // Beyond a billion only the side matters.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits)
      if (written < 1'000'000'000LL) written = written * 10 + (s[i] - '0');
    if (expDigits == 0) return std::nullopt;
    if (negative) written = -written;
  }
  if (i != s.size()) return std::nullopt;
  if (d.count == 0) return 0.0f;
  if (sticky) {
    d.digits[d.count++] = '1';
    --shift;
  }
  d.exponent = written + shift;
  const long long order = d.count - 1 + d.exponent;  // the number is in [10^order, 10^(order+1))
  if (order >= 39) return FromBits(kInfinityBits);   // above the largest float and half a step
  if (order <= -47) return 0.0f;                     // below half the smallest

  // A first guess in double, within a step or two of the answer, then
  // corrected against the exact halfway points (ties to even).
  uint64_t lead = 0;
  const int leadCount = d.count < 19 ? d.count : 19;
  for (int k = 0; k < leadCount; ++k) lead = lead * 10 + static_cast<uint64_t>(d.digits[k] - '0');
  double guess = static_cast<double>(lead);
  for (long long p = d.exponent + d.count - leadCount; p > 0; --p) guess *= 10;
  for (long long p = d.exponent + d.count - leadCount; p < 0; ++p) guess /= 10;
  uint32_t k = BitsOf(static_cast<float>(guess));
  if (k > kInfinityBits) k = kInfinityBits;
  for (;;) {
    if (k < kInfinityBits) {
      const int up = CompareWithMidpoint(d, k);
      if (up > 0 || (up == 0 && (k & 1))) {
        ++k;
        continue;
      }
    }
    if (k > 0) {
      const int down = CompareWithMidpoint(d, k - 1);
      if (down < 0 || (down == 0 && (k & 1))) {
        --k;
        continue;
      }
    }
    return FromBits(k);
  }
}

}  // namespace underdig
