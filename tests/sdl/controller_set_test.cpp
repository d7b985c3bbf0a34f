#include "platform/sdl/controller_set.h"

#include <gtest/gtest.h>

namespace underdig::sdl {

TEST(ControllerSetTest, StickPastDeadZoneOrDpadGivesRawAxis) {
  const int dz = ControllerSet::kDeadZone;
  struct Case {
    int stick;
    bool neg, pos;
    int want;
  };
  const Case cases[] = {
      {0, false, false, 0},       {dz - 1, false, false, 0}, {-(dz - 1), false, false, 0},
      {dz, false, false, 1},      {-dz, false, false, -1},   {32767, false, false, 1},
      {-32768, false, false, -1}, {0, true, false, -1},      {0, false, true, 1},
      {32767, true, false, -1},  // the d-pad wins over a stick pushed the other way
      {-32768, true, true, -1},  // both d-pad buttons cancel; the stick decides
  };
  for (const Case& c : cases)
    EXPECT_EQ(ControllerSet::Axis(c.stick, c.neg, c.pos), c.want) << c.stick << " " << c.neg << c.pos;
}

TEST(ControllerSetTest, NoControllerMeansRestingAxes) {
  ControllerSet pads;
  EXPECT_EQ(pads.Count(), 0u);
  EXPECT_EQ(pads.Horizontal(), 0);
  EXPECT_EQ(pads.Vertical(), 0);
}

}  // namespace underdig::sdl
