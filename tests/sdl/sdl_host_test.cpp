/*
 * Runs a real SdlHost and checks what its frames leave behind in the engine's static state and on
 * disk. A test opens a host on a test directory, in most cases loads a scene, then queues SDL
 * events or sets the state of a virtual controller. Nothing of that shows in Input until the host
 * has run a frame through Frame, Step or Run, so checks follow a frame, and virtual controllers
 * need two. Input, SceneManager, the log sink and environment variables outlive a single test, so
 * what a test changes there has to be put back.
 */
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/storage_sync.h"
#include "test_dir.h"

namespace underdig::sdl {
namespace {

using engine::SceneManager;

// SDL copies the event into its queue, so the by-value parameter may die here. SDL_PushEvent
// returns 1 on success, 0 when a filter drops the event and a negative number on error. A failed
// ASSERT leaves this helper but not the test that called it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Only the scancode names the key; the keycode stays 0, so a host that looked at keycodes would
// miss these events. The repeat count is 0 too, which makes a key-down a fresh press.
SDL_Event KeyEvent(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  return e;
}

// The scene registered here has nothing but a camera with a plain red background, the colour the
// screenshot test looks for in its saved picture.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneManager::RegisterScene("HostTest", [](engine::Scene& scene) {
      auto* cam = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
      cam->background = engine::Color{1, 0, 0, 1};
    });
  }
  // Runs after the test body, when its local hosts are already destroyed. Without it the loaded
  // scene and any keys still held would leak into the next test through the static classes.
  void TearDown() override {
    SceneManager::Unload();
    Input::Reset();
  }
  TestDir dir;
};

// The desktop loop and the browser's per-frame callback both go through Step.
TEST_F(SdlHostTest, RunStepsExactlyTheAskedFramesAndACommitIsCopiedAtTheFramesEnd) {
  SdlHost host(SdlHost::Options{dir.path, "", 320, 240});
  ASSERT_TRUE(host.Open());
  SceneManager::LoadScene("HostTest");
  // The frame counter is static and is not assumed to start at 0, so the test compares
  // differences.
  const long before = engine::Time::frameCount;
  host.Run(3);
  EXPECT_EQ(engine::Time::frameCount - before, 3);
  EXPECT_FALSE(host.Step());  // the limit holds for a caller that steps on
  EXPECT_EQ(engine::Time::frameCount - before, 3);

  // The first host has used up its three frames and refuses to step, so a second one, which was
  // given no limit, has to run the frame that takes up the request.
  StorageSync::Request();
  SdlHost second(SdlHost::Options{dir.path, "", 320, 240});
  ASSERT_TRUE(second.Open());
  ASSERT_TRUE(second.Step());
  EXPECT_FALSE(StorageSync::Requested());
}

TEST_F(SdlHostTest, EventsReachInputInTheGamesConvention) {
  SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
  ASSERT_TRUE(host.Open());
  // One frame without input first: it makes the window size known to Input, and the positions
  // expected below are worked out from 1280 x 720.
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  EXPECT_EQ(Input::screenWidth(), 1280);
  EXPECT_EQ(Input::screenHeight(), 720);

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 20;
  Push(motion);
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.x = 10;
  button.button.y = 20;
  Push(button);
  Push(KeyEvent(SDL_SCANCODE_A, true));
  Push(KeyEvent(SDL_SCANCODE_UP, true));
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  // SDL gives finger positions as fractions of the window with y downwards: 0.25 x 1280 = 320 and
  // (1 - 0.5) x 720 = 360, as expected below.
  finger.tfinger.fingerId = 7;
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  Push(finger);
  ASSERT_TRUE(host.Frame(1 / 60.0f));

  // y up from the lower left, at the pixel's centre.
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 10.5f);
  // Row 20 from the top has its centre at 20.5, which is 699.5 when counted from the bottom.
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 720 - 20.5f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
  EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 320);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 360);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  // A repeat is no new press; losing the focus lets go of everything.
  SDL_Event repeat = KeyEvent(SDL_SCANCODE_A, true);
  // A is still held from the frame before, so this event must leave GetKey true without raising
  // GetKeyDown again.
  repeat.key.repeat = 1;
  Push(repeat);
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  EXPECT_FALSE(Input::GetKeyDown(Key::A));
  EXPECT_TRUE(Input::GetKey(Key::A));
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  EXPECT_FALSE(Input::GetKey(Key::A));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  // The touch stays in the list for this frame with phase Canceled, so the game can tell an
  // interrupted touch from a lifted finger.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(host.Frame(1 / 60.0f));
}

TEST_F(SdlHostTest, RunStepsTheEngineAndF12SavesTheFrameUnderTheFirstFreeNumber) {
  // The temporary stream closes at the end of the statement. The content is no picture, as it is
  // the existing name that makes number 1 taken.
  std::ofstream(dir.path + "/screenshot-1.png") << "taken";
  EXPECT_EQ(SdlHost::NextScreenshotPath(dir.path), dir.path + "/screenshot-2.png");
  // A dangling link takes its number too: the picture is never written through it.
  std::filesystem::create_symlink(dir.path + "/nowhere/x.png", dir.path + "/screenshot-2.png");
  EXPECT_EQ(SdlHost::NextScreenshotPath(dir.path), dir.path + "/screenshot-3.png");
  // Frees number 2 again; the F12 picture below is expected under exactly that name.
  std::filesystem::remove(dir.path + "/screenshot-2.png");

  SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
  ASSERT_TRUE(host.Open());
  SceneManager::LoadScene("HostTest");
  const long before = engine::Time::frameCount;
  host.Run(3);
  EXPECT_EQ(engine::Time::frameCount, before + 3);
  EXPECT_EQ(SceneManager::Current()->Name(), "HostTest");

  Push(KeyEvent(SDL_SCANCODE_F12, true));
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  SDL_Surface* shot = IMG_Load((dir.path + "/screenshot-2.png").c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 1280);
  EXPECT_EQ(shot->h, 720);
  // RGBA8888 is a packed format with red in the top byte, so reading a pixel as Uint32 gives
  // 0xRRGGBBAA on any byte order, whatever layout the PNG loader chose.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA8888, 0);
  ASSERT_NE(rgba, nullptr);
  // Row 360, column 640, the middle of the picture. Counting by width works because a row of
  // 32-bit pixels needs no padding.
  const Uint32 px = static_cast<Uint32*>(rgba->pixels)[rgba->w * 360 + 640];
  EXPECT_EQ(px, 0xff0000ffu);  // the camera's background, opaque
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(shot);
  EXPECT_EQ(SdlHost::NextScreenshotPath(dir.path), dir.path + "/screenshot-3.png");
}

TEST_F(SdlHostTest, OpeningLeavesThePlayersComposeTableAsItWas) {
  // Programs the game starts (the browser for a link) must see the player's own.
  const char* outer = std::getenv("XCOMPOSEFILE");
  // Copied, because a later setenv or unsetenv may invalidate the pointer getenv returned.
  const std::string saved = outer ? outer : "";
  // Both starting states count: a value must come back unchanged, and an unset variable must stay
  // unset rather than become empty. The cast lets the list deduce const char* for both elements.
  for (const char* before : {"/home/player/.XCompose", static_cast<const char*>(nullptr)}) {
    if (before) {
      setenv("XCOMPOSEFILE", before, 1);
    } else {
      unsetenv("XCOMPOSEFILE");
    }
    SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
    ASSERT_TRUE(host.Open());
    const char* after = std::getenv("XCOMPOSEFILE");
    if (before) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, before);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  if (outer) {
    setenv("XCOMPOSEFILE", saved.c_str(), 1);
  } else {
    unsetenv("XCOMPOSEFILE");
  }
}

// Controllers are opened once the first frame is shown; one plugged in
// before the start must still be found and its buttons reach the game.
TEST_F(SdlHostTest, AControllerPluggedInBeforeTheStartIsOpenedAfterTheFirstFrame) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // the dummy window has no focus
  // A virtual controller can be attached only while the joystick subsystem runs, and here that has
  // to happen before any host exists.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test Pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));
  SDL_Joystick* stick = SDL_JoystickOpen(index);  // to press its buttons
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  {
    SdlHost host(SdlHost::Options{dir.path, "", 320, 240});
    ASSERT_TRUE(host.Open());
    SceneManager::LoadScene("HostTest");
    ASSERT_TRUE(host.Frame(1.0f / 60.0f));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // The new button state is reported one update late, hence two frames for the press and two for
    // the release.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.Frame(1.0f / 60.0f));
    EXPECT_TRUE(Input::GetPadButton(PadButton::A));
    EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, SDL_RELEASED);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.Frame(1.0f / 60.0f));
    EXPECT_FALSE(Input::GetPadButton(PadButton::A));
    // Done while the host is still alive, so neither call depends on what its destructor leaves of
    // SDL.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
  }
}

TEST_F(SdlHostTest, MissingSoundCardWarnsOnceAndThePlayGoesOn) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  // SDL finds no driver of this name, so opening the sound device fails even on a machine that has
  // one.
  setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  int audioWarnings = 0;
  // The sink holds a reference to the local counter and must be removed before the test returns.
  // It is removed after the host's block, so warnings given while closing count as well.
  Log::SetSink([&](Log::Level level, std::string_view line) {
    if (level == Log::Level::Warning && line.find("AudioDevice") != std::string_view::npos) ++audioWarnings;
  });
  {
    SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
    EXPECT_TRUE(host.Open());
    EXPECT_FALSE(host.HasSound());
    SceneManager::LoadScene("HostTest");
    host.Run(2);
  }
  Log::SetSink(nullptr);
  if (old) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
  EXPECT_EQ(audioWarnings, 1);
}

}  // namespace
}  // namespace underdig::sdl

namespace underdig::sdl {

TEST_F(SdlHostTest, ControllerPluggedInDuringPlayDrivesTheAxesUntilUnplugged) {
  // SDL ignores controllers while no window has the focus, and the dummy
  // driver's window never gets it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
  ASSERT_TRUE(host.Open());
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(host.Frame(1 / 60.0f));  // the plug-in event opens it
  // SDL_JoystickFromInstanceID finds only joysticks that are already open, so a non-null result
  // proves the host opened the pad. The device index is first turned into the instance id that the
  // lookup needs.
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);

  // Raw SDL values go in, the game's axes come out. Each step sets both stick axes and the d-pad
  // button, so nothing carries over from the step before.
  struct Step {
    Sint16 x, y;
    bool dpadDown;
    float h, v;
  };
  const Step steps[] = {
      {32767, 0, false, 1, 0},     // stick right
      {-32768, 0, false, -1, 0},   // stick left
      {2000, -2000, false, 0, 0},  // resting inside the dead zone
      {0, -32768, false, 0, 1},    // stick up (SDL's y grows downwards)
      {0, -32768, true, 0, -1},    // the d-pad wins over the stick
  };
  for (const Step& s : steps) {
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, s.x);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, s.y);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, s.dpadDown ? 1 : 0);
    ASSERT_TRUE(host.Frame(1 / 60.0f));
    ASSERT_TRUE(host.Frame(1 / 60.0f));  // virtual sticks report on the next update
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), s.h) << s.x << "," << s.y;
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), s.v) << s.x << "," << s.y;
  }

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
}

namespace {
// Keeps the number of rumble calls and the strengths of the latest one.
struct PadLog {
  int rumbles = 0;
  Uint16 low = 0, high = 0;
};
// SDL calls this with the descriptor's userdata, here a PadLog. Returning 0 reports success;
// SDLCALL matches the calling convention of the function pointer.
int SDLCALL LogRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* log = static_cast<PadLog*>(userdata);
  ++log->rumbles;
  log->low = low;
  log->high = high;
  return 0;
}
}  // namespace

// A controller's buttons and triggers reach the game through the real host:
// A presses the focused button of a panel, B its back button; a rumble the
// game asks for plays on it; unplugged, nothing it held stays down.
TEST_F(SdlHostTest, ControllerButtonsTriggersAndRumbleGoThroughTheHost) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  int clicks = 0, backs = 0;
  // The callbacks refer to this test's local counters, so the scene may run only while the test
  // body does. The panel holds a single button, so A reaches it without any moving of the focus.
  SceneManager::RegisterScene("PadTest", [&](engine::Scene& scene) {
    engine::SceneObject* panel = scene.CreateObject("panel");
    panel->AddComponent<engine::UiRect>()->size = {400, 300};
    panel->GetComponent<engine::UiRect>()->center = {640, 360};
    engine::SceneObject* ok = scene.CreateObject("ok", panel);
    ok->AddComponent<engine::UiRect>()->size = {100, 50};
    ok->AddComponent<engine::UiButton>()->onClick = [&] { ++clicks; };
    auto* scope = panel->AddComponent<engine::UiFocusScope>();
    scope->onBack = [&] { ++backs; };
  });
  SdlHost host(SdlHost::Options{dir.path, "", 1280, 720});
  ASSERT_TRUE(host.Open());
  SceneManager::LoadScene("PadTest");
  ASSERT_TRUE(host.Frame(1 / 60.0f));

  // Declared after the host and so destroyed before it; the pad that holds its address must be
  // detached by then, as the end of the test does.
  PadLog log;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Test pad";
  desc.userdata = &log;
  desc.Rumble = &LogRumble;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  ASSERT_TRUE(host.Frame(1 / 60.0f));
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(host.Frame(1 / 60.0f));
  };

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  // Two frames with the button held must still give one click.
  frames(2);
  EXPECT_TRUE(Input::GetPadButton(PadButton::A));
  EXPECT_EQ(Input::lastDevice(), InputDevice::Controller);
  EXPECT_EQ(clicks, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
  frames(2);
  EXPECT_FALSE(Input::GetPadButton(PadButton::A));
  EXPECT_EQ(backs, 1);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 0);

  // A trigger counts once pulled past half and until let well back. (A
  // virtual axis spans the whole range; SDL halves it for a trigger.)
  struct Pull {
    // The pull on SDL's trigger scale, from 0 to 32767. The order matters: 12000 is not held on
    // the way up but still held on the way down from 20000.
    int value;
    bool held;
  } pulls[] = {{12000, false}, {20000, true}, {12000, true}, {4000, false}};
  for (const Pull& p : pulls) {
    // Undoes SDL's halving: for 20000 the axis is set to 2 x 20000 - 32768 = 7232, and SDL reports
    // (7232 + 32768) / 2 = 20000.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               static_cast<Sint16>(2 * p.value - 32768));
    frames(2);
    EXPECT_EQ(Input::GetPadButton(PadButton::RightTrigger), p.held) << p.value;
  }

  Input::RequestRumble(0.5f, 0.2f);
  frames(1);
  EXPECT_EQ(log.rumbles, 1);
  // Half strength on SDL's 16-bit scale is 0.5 x 65535, about 32767 or 0x7fff; the margin of 2
  // allows for rounding.
  EXPECT_NEAR(log.low, 0x7fff, 2);

  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  frames(2);
  EXPECT_TRUE(Input::GetPadButton(PadButton::LeftShoulder));
  // The shoulder button is still pressed and no release is sent, so the host has to let go of it
  // because the pad is gone.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  frames(2);
  EXPECT_FALSE(Input::GetPadButton(PadButton::LeftShoulder));
}

}  // namespace underdig::sdl
