/*
 * Runs the engine frame by frame without a window, feeding it input and reading results back by
 * object name. Key, pad and pointer calls only write into the static Input; the engine meets those
 * writes in the next Step, which ends by clearing the per-frame flags. The calls that name objects
 * go through Find, which searches the current scene anew each time. Input and SceneManager are
 * shared by the whole process, so creating a second host resets the input of the first, and
 * destroying either unloads the scene.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"

namespace underdig {

using engine::SceneManager;
using engine::SceneObject;
using engine::Vec2;

// Reset comes first because it restores 1280x720 and Desktop, which would overwrite the size and
// platform set after it.
HeadlessHost::HeadlessHost(int width, int height, RuntimePlatform kind) : kind_(kind) {
  Input::Reset();
  Input::SetScreenSize(width, height);
  Input::SetPlatform(kind);
}

// The body runs before the members are destroyed, so the scene is unloaded while engine_ still
// exists.
HeadlessHost::~HeadlessHost() {
  SceneManager::Unload();
  Input::Reset();
}

void HeadlessHost::LoadScene(std::string_view name) {
  SceneManager::LoadScene(name);
  SceneManager::ApplyPendingLoad();
}

void HeadlessHost::Step(float frameSeconds) {
  if (beforeStep) beforeStep(frameSeconds);
  engine_.Step(frameSeconds);
  // Pull as much sound as the frame lasted, as the audio device would, so
  // clips end and sources stop playing on time.
  engine::Mixer& mixer = engine_.GetMixer();
  // The length follows the engine's own deltaTime rather than frameSeconds. A delta of 1/60 s at a
  // rate of 44100 gives 735 samples.
  const int frames = static_cast<int>(std::lround(engine::Time::deltaTime * mixer.OutputRate()));
  std::vector<float> buffer(static_cast<std::size_t>(std::max(frames, 0)));
  mixer.Mix(buffer.data(), frames, 1);
  lastPeak_ = 0;
  for (float v : buffer) lastPeak_ = std::max(lastPeak_, std::fabs(v));
  if (recording_) recording_->insert(recording_->end(), buffer.begin(), buffer.end());
  // Must follow the engine's step, or presses set before this frame would lose their down flag
  // unseen. afterStep therefore finds the flags cleared, and what it writes belongs to the next
  // frame.
  Input::BeginFrame();
  if (afterStep) afterStep();
}

int HeadlessHost::StepUntilPlayable(float frameSeconds) {
  int count = 0;
  do {
    Step(frameSeconds);
    ++count;
  } while (SceneManager::Current() && SceneManager::Current()->Held());
  return count;
}

void HeadlessHost::StepFrames(int count, float frameSeconds) {
  for (int i = 0; i < count; ++i) Step(frameSeconds);
}

void HeadlessHost::StepSeconds(float seconds, float frameSeconds) {
  // Written as a negation so that NaN is refused along with zero and negative lengths.
  if (!(frameSeconds > 0)) return;
  // The small subtraction keeps a quotient that rounding left just above a whole number from
  // costing an extra frame: 60.00001 gives 60, while 30.6 still gives 31.
  const int count = static_cast<int>(std::ceil(seconds / frameSeconds - 1e-4f));
  StepFrames(count, frameSeconds);
}

void HeadlessHost::SetAxes(float horizontal, float vertical) {
  Input::SetControllerAxes(horizontal, vertical);
}

void HeadlessHost::PressKey(Key key) { Input::SetKey(key, true); }
void HeadlessHost::ReleaseKey(Key key) { Input::SetKey(key, false); }

void HeadlessHost::TapKey(Key key) {
  PressKey(key);
  Step();
  ReleaseKey(key);
  Step();
}

void HeadlessHost::PressPad(PadButton button) { Input::SetPadButton(button, true); }
void HeadlessHost::ReleasePad(PadButton button) { Input::SetPadButton(button, false); }

void HeadlessHost::TapPad(PadButton button) {
  PressPad(button);
  Step();
  ReleasePad(button);
  Step();
}

void HeadlessHost::PointerDown(Vec2 p) {
  if (kind_ != RuntimePlatform::Desktop) {
    Input::SetTouch(0, p, TouchPhase::Began);
    return;
  }
  Input::SetMousePosition(p);
  Input::SetMouseButton(0, true);
}

void HeadlessHost::PointerMove(Vec2 p) {
  if (kind_ != RuntimePlatform::Desktop) {
    // Input turns a move of an unknown finger into Began, so without this test a hover would press
    // the screen.
    if (Input::touchCount() > 0) Input::SetTouch(0, p, TouchPhase::Moved);
    return;
  }
  Input::SetMousePosition(p);
}

void HeadlessHost::PointerUp(Vec2 p) {
  if (kind_ != RuntimePlatform::Desktop) {
    Input::SetTouch(0, p, TouchPhase::Ended);
    return;
  }
  Input::SetMousePosition(p);
  Input::SetMouseButton(0, false);
}

// The Step in between is needed on touch platforms: Began and Ended written in one frame leave
// only Ended, and the press would go unseen.
void HeadlessHost::Click(Vec2 p) {
  PointerDown(p);
  Step();
  PointerUp(p);
  Step();
}

namespace {
// First active object of that name below (or among) the given ones, else the first one at all.
SceneObject* Pick(const std::vector<SceneObject*>& found) {
  for (SceneObject* o : found)
    if (o->ActiveInHierarchy()) return o;
  return found.empty() ? nullptr : found.front();
}

// Collects matches depth first, parents before their children. An object waiting for destruction
// is left out, but its children are still searched.
void Below(SceneObject* o, std::string_view name, std::vector<SceneObject*>& found) {
  for (SceneObject* c : o->Children()) {
    if (c->name == name && !c->IsDestroyPending()) found.push_back(c);
    Below(c, name, found);
  }
}
}  // namespace

SceneObject* HeadlessHost::Find(std::string_view path) const {
  const engine::Scene* scene = SceneManager::Current();
  if (!scene) return nullptr;
  std::vector<SceneObject*> found;
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const auto& o : scene->Objects())
    if (o->name == first && !o->IsDestroyPending()) found.push_back(o.get());
  while (slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
    slash = path.find('/');
    std::string_view next = path.substr(0, slash);
    std::vector<SceneObject*> deeper;
    // All matches of the previous part are searched, so for "panel/btnOk" an active button under a
    // second panel beats an inactive one under the first. Nested panels can add an object twice,
    // which does not matter as Pick returns one.
    for (SceneObject* o : found) Below(o, next, deeper);
    found = std::move(deeper);
  }
  return Pick(found);
}

bool HeadlessHost::IsShown(std::string_view name) const {
  const SceneObject* o = Find(name);
  return o && o->ActiveInHierarchy();
}

bool HeadlessHost::ClickButton(std::string_view name) {
  SceneObject* o = Find(name);
  if (!o || !o->ActiveInHierarchy()) return false;
  const auto* button = o->GetComponent<engine::UiButton>();
  // Without a UiRect, CenterOf would give (0, 0) and the click would land in the lower left
  // corner.
  if (!button || !button->enabled || !o->GetComponent<engine::UiRect>()) return false;
  Click(CenterOf(name));
  return true;
}

Vec2 HeadlessHost::CenterOf(std::string_view name) const {
  const SceneObject* o = Find(name);
  const auto* rect = o ? o->GetComponent<engine::UiRect>() : nullptr;
  return rect ? rect->ScreenPosition() : Vec2{};
}

std::string HeadlessHost::Text(std::string_view name) const {
  const SceneObject* o = Find(name);
  const auto* text = o ? o->GetComponent<engine::UiText>() : nullptr;
  return text ? text->text : std::string();
}

}  // namespace underdig
