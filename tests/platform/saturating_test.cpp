/*
 * Checks, from one table of operand pairs, that SaturatingAdd and SaturatingMul give the exact
 * result where it fits in int and the nearer limit where it does not.
 */
#include "platform/saturating.h"

#include <gtest/gtest.h>

#include <limits>

namespace underdig {
namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

TEST(SaturatingTest, SumsAndProductsStopAtTheEndsOfInt) {
  struct Case {
    // Negating kMin gives kMax + 1, so the row {kMin, -1} expects the product kMax.
    int a, b, sum, product;
  } cases[] = {
      {2, 3, 5, 6},
      {kMax, 1, kMax, kMax},
      {kMax - 1, 1, kMax, kMax - 1},
      {1'000'000'000, 1'500'000'000, kMax, kMax},
      {kMin, -1, kMin, kMax},
      {kMin, kMax, -1, kMin},
      {-2, 1'500'000'000, 1'499'999'998, kMin},
      {0, kMin, kMin, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    EXPECT_EQ(SaturatingAdd(c.a, c.b), c.sum);
    EXPECT_EQ(SaturatingAdd(c.b, c.a), c.sum);
    EXPECT_EQ(SaturatingMul(c.a, c.b), c.product);
  }
}

}  // namespace
}  // namespace underdig
