#include "platform/input.h"

#include <gtest/gtest.h>

namespace underdig {
namespace {

class InputTest : public ::testing::Test {
 protected:
  InputTest() { Input::Reset(); }
  ~InputTest() override { Input::Reset(); }
};

TEST_F(InputTest, AxesFromKeysCancelAndFallBackToTheController) {
  struct Case {
    std::vector<Key> held;
    float stickX, stickY;
    float h, v;
  };
  const Case cases[] = {
      {{}, 0, 0, 0, 0},           {{Key::Right}, 0, 0, 1, 0},
      {{Key::A}, 0, 0, -1, 0},    {{Key::Left, Key::D}, 0, 0, 0, 0},  // opposite keys cancel
      {{Key::W}, 0, 0, 0, 1},     {{Key::Down, Key::S}, 0, 0, 0, -1},
      {{}, 0.8f, -0.5f, 1, -1},   {{}, 0.2f, -0.29f, 0, 0},  // dead zone
      {{Key::Left}, 1, 0, -1, 0},                            // a held key wins over the stick
  };
  for (const Case& c : cases) {
    Input::Reset();
    for (Key k : c.held) Input::SetKey(k, true);
    Input::SetControllerAxes(c.stickX, c.stickY);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.h) << c.held.size() << " " << c.stickX;
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.v) << c.held.size() << " " << c.stickY;
  }
  EXPECT_EQ(Input::GetAxisRaw("Jump"), 0);
}

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
  Input::SetMouseButton(0, true);
  Input::SetKey(Key::Escape, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
  Input::SetMouseButton(0, true);  // repeat while held is no new press
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  Input::SetMouseButton(0, false);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));

  // A quick tap between two frames is seen as both.
  Input::SetKey(Key::Space, true);
  Input::SetKey(Key::Space, false);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, TouchesCarryTheirPhasesAcrossFrames) {
  Input::SetTouch(3, {10, 20}, TouchPhase::Began);
  Input::SetTouch(3, {12, 20}, TouchPhase::Moved);  // same frame: still beginning
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{12, 20}));
  Input::BeginFrame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::SetTouch(3, {30, 20}, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  Input::SetTouch(5, {1, 1}, TouchPhase::Moved);  // never seen begin
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Input::BeginFrame();
  Input::SetTouch(3, {30, 20}, TouchPhase::Ended);
  EXPECT_EQ(Input::touchCount(), 2);
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 5);
  EXPECT_EQ(Input::GetTouch(9).fingerId, 0);
}

}  // namespace
}  // namespace underdig
