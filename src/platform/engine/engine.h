#pragma once

#include "platform/engine/mixer.h"
#include "platform/engine/render_list.h"

namespace underdig::engine {

class Scene;

// Runs frames. One Step, after the host has written this frame's input:
// time -> Start of behaviours not yet started -> the scene's hold, if any
// (Scene::Hold; while it lasts the next four are skipped) -> pointer on the
// UI (button events, so handlers find started managers) -> keyboard and
// controller focus (UiFocus) -> Update -> routines -> end-of-frame destroys
// -> pending scene load (the render list is made first, of the scene that
// asked) -> settings commit -> mixer snapshot -> render list (kept as it was
// while the scene is held). Only one Engine exists at a time; it owns the
// loaded scene and unloads it when it goes.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // frameSeconds: wall time since the last frame; capped at Time::kMaxDeltaTime.
  // A load asked for before the first Step happens at its start.
  void Step(float frameSeconds);

  const RenderList& Frame() const { return renderList_; }
  Mixer& GetMixer() { return mixer_; }
  bool buildRenderList = true;  ///< tools that never draw may skip it

 private:
  void HandlePointer();
  void Draw(const Scene* scene);

  RenderList renderList_;
  Mixer mixer_;
};

}  // namespace underdig::engine
