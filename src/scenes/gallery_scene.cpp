/*
 * Builds the picture gallery from code: a camera, a grid of empty sprite objects, a music source,
 * text lines and three buttons. The GalleryView component is the hub: it receives the pictures,
 * slots, tracks and labels here, and fills them in when it starts. The buttons hold no state of
 * their own and just call back into that view.
 */
#include "scenes/gallery_scene.h"

#include <functional>
#include <string>

#include "platform/engine/audio_source.h"
#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "scenes/art.h"
#include "scenes/gallery_view.h"
#include "scenes/hover_pulse.h"
#include "scenes/sounds.h"

namespace underdig {
namespace {

using engine::Color;
using engine::Scene;
using engine::SceneObject;

// A null parent puts the label at the top level of the scene; otherwise center counts from the
// parent's centre.
engine::UiText* AddLabel(Scene& scene, SceneObject* parent, const std::string& name, engine::Vec2 center,
                         engine::Vec2 size, float fontSize, Color color = {}) {
  SceneObject* o = scene.CreateObject(name, parent);
  auto* rect = o->AddComponent<engine::UiRect>();
  rect->center = center;
  rect->size = size;
  auto* text = o->AddComponent<engine::UiText>();
  text->fontSize = fontSize;
  text->color = color;
  return text;
}

// Returns the caption rather than the button, so that a caller can rewrite the text later.
engine::UiText* AddButton(Scene& scene, const std::string& name, engine::Vec2 center,
                          const std::string& label, std::function<void()> onClick) {
  SceneObject* o = scene.CreateObject(name);
  auto* rect = o->AddComponent<engine::UiRect>();
  rect->center = center;
  rect->size = {220, 60};
  o->AddComponent<engine::UiImage>()->color = Color{0.85f, 0.55f, 0.15f, 1};
  o->AddComponent<engine::UiButton>()->onClick = std::move(onClick);
  o->AddComponent<HoverPulse>();
  engine::UiText* text =
      AddLabel(scene, o, name + "Text", {0, 0}, {220, 60}, 26, Color{0.1f, 0.07f, 0.03f, 1});
  text->text = label;
  return text;
}

}  // namespace

void GalleryScene::Build(Scene& scene) {
  SceneObject* camObj = scene.CreateObject("Main Camera");
  camObj->localPosition = {0, 0, -10};
  auto* cam = camObj->AddComponent<engine::Camera>();
  cam->orthographicSize = 5;
  cam->artPixelsPerUnit = Art::kPixelsPerUnit;
  cam->background = Color{0.07f, 0.08f, 0.13f, 1};

  SceneObject* viewObj = scene.CreateObject("Gallery");
  auto* view = viewObj->AddComponent<GalleryView>();
  view->pictures = Art::Shared().All();
  // The order matters: GalleryView derives a slot's column and row from its index in this list.
  // All 40 objects start hidden, and ShowPage activates those that get a picture.
  for (int i = 0; i < GalleryView::kColumns * GalleryView::kRows; ++i) {
    SceneObject* o = scene.CreateObject("picture" + std::to_string(i), viewObj);
    auto* sr = o->AddComponent<engine::SpriteRenderer>();
    sr->sortingLayerName = "Surface";
    o->SetActive(false);
    view->slots.push_back(o);
  }

  SceneObject* musicObj = scene.CreateObject("Music", viewObj);
  view->music = musicObj->AddComponent<engine::AudioSource>();
  view->music->loop = true;
  view->music->volume = 0.6f;
  // Only addresses are stored, so the clips must stay in place as long as the view may play them.
  for (const engine::AudioClip& clip : Sounds::Shared().Music()) view->tracks.push_back(&clip);

  AddLabel(scene, nullptr, "txTitle", {640, 680}, {800, 60}, 44, Color{1, 0.85f, 0.4f, 1})->text = "Underdig";
  view->txPage = AddLabel(scene, nullptr, "txPage", {640, 632}, {800, 36}, 22, Color{0.75f, 0.8f, 0.9f, 1});
  view->txName = AddLabel(scene, nullptr, "txName", {640, 120}, {900, 40}, 26);

  // The handlers capture the raw view pointer, so the view has to live as long as the buttons can
  // be pressed.
  AddButton(scene, "btnPrevious", {400, 52}, "Previous", [view] { view->PreviousPage(); });
  // This caption is kept because the view replaces "Music" with the current track or silence.
  view->txMusic = AddButton(scene, "btnMusic", {640, 52}, "Music", [view] { view->NextMusic(); });
  AddButton(scene, "btnNext", {880, 52}, "Next", [view] { view->NextPage(); });
}

}  // namespace underdig
