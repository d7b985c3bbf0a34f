/*
 * Checks the bounds of Random's integer and float ranges, and that equal seeds give equal
 * sequences.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

namespace underdig {

TEST(RandomTest, IntRangeExcludesUpperBoundAndCollapsesEmptyRange) {
  Random r(7);
  // The range holds -2 to 2, and both ends must turn up within the 2000 draws.
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    sawLow |= v == -2;
    sawHigh |= v == 2;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(RandomTest, FloatRangeStaysInsideClosedInterval) {
  Random r(9);
  for (int i = 0; i < 2000; ++i) {
    const float v = r.Range(0.5f, 1.5f);
    ASSERT_GE(v, 0.5f);
    ASSERT_LE(v, 1.5f);
  }
  EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, SameSeedRepeatsTheSequence) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
  // Seeding again in mid-sequence must also bring both to the same state.
  a.Seed(1);
  b.Seed(1);
  EXPECT_EQ(a.Range(0.0f, 1.0f), b.Range(0.0f, 1.0f));
}

}  // namespace underdig
