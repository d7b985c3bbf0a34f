#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/vec2.h"
#include "platform/input.h"

namespace underdig::engine {
class SceneObject;
class UiButton;
}  // namespace underdig::engine

namespace underdig {

// The engine without a window: frames stepped with chosen frame times, input
// injected through the same Input the SDL host writes. Tests and tools build
// a scene with it and drive it by names:
//
//   HeadlessHost host;
//   host.LoadScene("Mine");
//   host.Step();
//   host.ClickButton("btnSave");
//   EXPECT_EQ(host.Text("txCoinCount"), "100");
//
// Pointer positions are screen pixels with y up from the lower left, as Input.
class HeadlessHost {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit HeadlessHost(int width = 1280, int height = 720, RuntimePlatform kind = RuntimePlatform::Desktop);
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // Loads a registered scene now, between frames: built and awoken; its
  // behaviours get Start in the next Step.
  void LoadScene(std::string_view name);

  // One frame: the input set since the last frame is seen in this one, then
  // the engine steps, the mixer is pulled for the frame's length of sound and
  // the per-frame input flags are cleared for the next frame.
  void Step(float frameSeconds = kFrame);
  void StepFrames(int count, float frameSeconds = kFrame);
  // One frame, and more while the scene is held getting ready (a new game's
  // world is made over its first frames): after it the scene plays. The
  // number of frames stepped.
  int StepUntilPlayable(float frameSeconds = kFrame);
  // Enough frames of frameSeconds to cover seconds.
  void StepSeconds(float seconds, float frameSeconds = kFrame);

  // Held until changed; -1, 0 or 1 like the arrow keys.
  void SetAxes(float horizontal, float vertical);
  void PressKey(Key key);
  void ReleaseKey(Key key);
  // Press, one frame, release, one frame.
  void TapKey(Key key);
  // A game controller's buttons, the same way.
  void PressPad(PadButton button);
  void ReleasePad(PadButton button);
  void TapPad(PadButton button);

  // Mouse (or the first finger on a touch platform) down or up at a point;
  // takes effect in the next Step.
  void PointerDown(engine::Vec2 pixels);
  void PointerMove(engine::Vec2 pixels);
  void PointerUp(engine::Vec2 pixels);
  // Down, one frame, up, one frame at a point.
  void Click(engine::Vec2 pixels);

  // Objects by name in the current scene. Several objects may share a name
  // (menus reuse "btnOk"): an active one is preferred, then the first made.
  // "panel/btnOk" names a descendant of "panel" (at any depth below it).
  engine::SceneObject* Find(std::string_view name) const;
  // Clicks the button on the named object at its centre through the real
  // pointer path (so a panel above it takes the click instead). False when no
  // such active button exists.
  bool ClickButton(std::string_view name);
  // Centre of the named object's UiRect, screen pixels y up.
  engine::Vec2 CenterOf(std::string_view name) const;
  // Text of the UiText on the named object; empty when there is none.
  std::string Text(std::string_view name) const;
  // Whether the named object exists and is active in the hierarchy.
  bool IsShown(std::string_view name) const;

  // Called in every Step: before the engine steps, with the frame's length
  // (a recorder closes the frame there), and after it (a bot checks the game).
  std::function<void(float)> beforeStep;
  std::function<void()> afterStep;

  engine::Engine& GetEngine() { return engine_; }
  const engine::RenderList& Frame() const { return engine_.Frame(); }
  // Peak absolute sample of the sound mixed in the last Step.
  float LastPeak() const { return lastPeak_; }
  // Every later Step appends the mono sound it mixed (at the mixer's rate) to
  // sink, until called with nullptr; for listening to a run in a test.
  void RecordAudio(std::vector<float>* sink) { recording_ = sink; }

 private:
  engine::Engine engine_;
  RuntimePlatform kind_;
  float lastPeak_ = 0;
  std::vector<float>* recording_ = nullptr;
};

}  // namespace underdig
