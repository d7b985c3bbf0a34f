/*
 * Copies the current save message to a text strip each frame and shows the strip only while the
 * message is not empty; Add builds the strip and wires its panel and text to the component.
 */
#include "scenes/save_status_line.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui_image.h"
#include "platform/engine/ui_text.h"
#include "platform/save_status.h"
#include "scenes/ui_kit.h"

namespace underdig {

void SaveStatusLine::Update() {
  const std::string message = SaveStatus::Message();
  if (text && text->text != message) text->text = message;
  // Acts only when the two disagree: an active panel with an empty message, or a hidden one with
  // something to say.
  if (panel && panel->ActiveSelf() == message.empty()) panel->SetActive(!message.empty());
}

SaveStatusLine* SaveStatusLine::Add(engine::Scene& scene, Vec2 center, Vec2 anchor) {
  SaveStatusLine* line = scene.CreateObject("SaveStatus")->AddComponent<SaveStatusLine>();
  engine::UiImage* bg = ui_kit::Image(scene, "imgSaveStatus", nullptr, center, {680, 36}, nullptr, anchor);
  bg->color = {0.12f, 0.06f, 0.04f, 0.85f};
  bg->raycastTarget = false;
  line->panel = bg->gameObject;
  line->text = ui_kit::Label(scene, "txSaveStatus", bg->gameObject, {0, 0}, {660, 32}, 20);
  line->text->color = {1.0f, 0.86f, 0.45f, 1.0f};
  return line;
}

}  // namespace underdig
