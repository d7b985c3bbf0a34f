#pragma once

#include "platform/engine/behaviour.h"
#include "platform/vec2.h"

namespace underdig {

namespace engine {
class Scene;
class SceneObject;
class UiText;
}  // namespace engine

// One line at the top of the game screen that says when saving is not
// possible or the last save failed (SaveStatus::Message); hidden otherwise.
// Stands in until the menus' message channels carry it. Sits on an object
// of its own, so that it keeps running while the line is hidden.
class SaveStatusLine : public engine::Behaviour {
 public:
  engine::SceneObject* panel = nullptr;  ///< shown only while there is something to say
  engine::UiText* text = nullptr;

  void Update() override;

  // The line on a dark strip centred at center (reference pixels), glued to
  // the window at anchor.
  static SaveStatusLine* Add(engine::Scene& scene, Vec2 center, Vec2 anchor);
};

}  // namespace underdig
