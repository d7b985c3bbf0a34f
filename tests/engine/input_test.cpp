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

// The device used last decides how the game shows its focus and hints:
// a pressed key or pad button, a stick pushed past its dead zone, a mouse
// moved or clicked, a finger.
TEST_F(InputTest, TheDeviceUsedLastIsTheOneThatDidSomething) {
  EXPECT_EQ(Input::lastDevice(), InputDevice::Pointer);
  Input::SetKey(Key::E, true);
  EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
  Input::SetControllerAxes(0.1f, 0);  // resting off centre is no use
  EXPECT_EQ(Input::lastDevice(), InputDevice::Keyboard);
  Input::SetPadButton(PadButton::Start, true);
  EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
  EXPECT_TRUE(Input::GetPadButtonDown(PadButton::Start));
  Input::SetKey(Key::E, false);  // letting go of a key is not using it
  EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
  Input::SetMousePosition({3, 4});
  EXPECT_EQ(Input::lastDevice(), InputDevice::Pointer);
  Input::SetControllerAxes(0, -0.9f);
  EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
  Input::SetMousePosition({3, 4});  // no move
  EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
  Input::SetTouch(1, {5, 5}, TouchPhase::Began);
  EXPECT_EQ(Input::lastDevice(), InputDevice::Touch);
  Input::SetMousePosition({5, 5});  // the mouse the system moves along with the finger
  EXPECT_EQ(Input::lastDevice(), InputDevice::Touch);

  Key key{};
  PadButton pad{};
  Input::BeginFrame();
  EXPECT_FALSE(Input::AnyKeyDown(key));
  EXPECT_FALSE(Input::AnyPadButtonDown(pad));
  Input::SetKey(Key::Slash, true);
  Input::SetPadButton(PadButton::LeftShoulder, true);
  ASSERT_TRUE(Input::AnyKeyDown(key));
  ASSERT_TRUE(Input::AnyPadButtonDown(pad));
  EXPECT_EQ(key, Key::Slash);
  EXPECT_EQ(pad, PadButton::LeftShoulder);
  EXPECT_STREQ(KeyName(Key::Escape), "Esc");
  EXPECT_STREQ(KeyName(Key::Slash), "/");
  EXPECT_STREQ(PadButtonName(PadButton::LeftShoulder), "LB");

  // A rumble asked for is taken once; two in a frame give the stronger.
  float strength = 0, seconds = 0;
  EXPECT_FALSE(Input::TakeRumble(strength, seconds));
  Input::RequestRumble(0.3f, 0.2f);
  Input::RequestRumble(0.8f, 0.1f);
  ASSERT_TRUE(Input::TakeRumble(strength, seconds));
  EXPECT_FLOAT_EQ(strength, 0.8f);
  EXPECT_FLOAT_EQ(seconds, 0.2f);
  EXPECT_FALSE(Input::TakeRumble(strength, seconds));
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
