#include "platform/engine/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/input.h"
#include "platform/services.h"
#include "platform/settings_store.h"

namespace underdig::engine {

Engine::Engine() {
  Time::Reset();
  UiButton::pressed = nullptr;
  UiFocus::Reset();
}

Engine::~Engine() {
  SceneManager::Unload();
  UiButton::pressed = nullptr;
  UiFocus::Reset();
}

void Engine::Step(float frameSeconds) {
  const float dt = std::isfinite(frameSeconds) ? std::clamp(frameSeconds, 0.0f, Time::kMaxDeltaTime) : 0.0f;
  Time::deltaTime = dt;
  Time::time += dt;
  ++Time::frameCount;

  if (!SceneManager::Current()) SceneManager::ApplyPendingLoad();
  Scene* scene = SceneManager::Current();
  if (scene) {
    scene->RunStarts();
    if (scene->RunHold()) {
      HandlePointer();
      UiFocus::Step(*scene, dt);
      scene->RunUpdates();
      scene->RunRoutines(Time::frameCount, dt);
    }
    scene->FlushDestroyed();
  }
  // The frame a load happens in shows the scene that asked for it, as its
  // updates left it: the new one is first seen once it has started.
  const bool loading = !SceneManager::PendingScene().empty();
  if (loading) Draw(scene);
  SceneManager::ApplyPendingLoad();
  // The engine needs no store of its own (tools and engine tests run without
  // one): it only commits what the game wrote this frame, and never waits
  // for a save that holds the store on the writer thread.
  if (Services::settings) Services::settings->CommitUnlessHeld();

  scene = SceneManager::Current();
  static const std::vector<AudioSource*> kNoSources;
  mixer_.Sync(scene ? Mixer::SourcesOf(*scene) : kNoSources);
  if (!loading) Draw(scene);
}

void Engine::Draw(const Scene* scene) {
  // A held scene is getting ready behind the last frame drawn.
  if (scene && scene->Held()) return;
  if (buildRenderList && scene)
    renderList_.Build(*scene, Input::screenWidth(), Input::screenHeight());
  else
    renderList_.Clear();
}

namespace {
void Call(const std::function<void()>& f) {
  // A handler may reassign itself; run a copy.
  if (!f) return;
  auto copy = f;
  copy();
}

bool Usable(const UiButton* b) {
  return b && b->enabled && b->interactable && b->gameObject && !b->gameObject->IsDestroyPending() &&
         b->gameObject->ActiveInHierarchy();
}
}  // namespace

void Engine::HandlePointer() {
  const Scene* scene = SceneManager::Current();
  if (!scene) return;
  Vec2 pos;
  bool down = false;
  bool up = false;
  if (Input::touchCount() > 0) {
    const Touch t = Input::GetTouch(0);
    pos = t.position;
    down = t.phase == TouchPhase::Began;
    up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  } else {
    pos = Input::mousePosition();
    down = Input::GetMouseButtonDown(0);
    up = Input::GetMouseButtonUp(0);
  }
  if (down) {
    UiButton* b = UiButtonAt(*scene, pos);
    UiButton::pressed = Usable(b) ? b : nullptr;
    if (UiButton::pressed) {
      ++UiButton::presses;
      Call(b->onPress);
    }
  }
  if (up && UiButton::pressed) {
    UiButton* b = UiButton::pressed;
    UiButton::pressed = nullptr;
    Call(b->onRelease);
    // Destroys wait for the end of the frame, so b is still alive here.
    if (Usable(b) && UiButtonAt(*scene, pos) == b) Call(b->onClick);
  }
}

}  // namespace underdig::engine
