#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/color.h"
#include "platform/engine/vec2.h"

namespace underdig {

namespace engine {
class Scene;
class SceneObject;
class UiButton;
class UiFocusScope;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

class MenuAnim;

// Builds the game's controls in one look: framed buttons and panels, pixel
// text. Sizes and centres are reference pixels (1280 x 720 layout), y up.
namespace ui_kit {

inline const engine::Color kTextColor{1.0f, 0.96f, 0.86f, 1};
inline const engine::Color kDarkText{0.12f, 0.08f, 0.05f, 1};
// The ring round a light text that lies straight on the world (messages,
// counts on the buttons, the title): dark enough against cream walls and sky.
inline const engine::Color kOutline{0.06f, 0.04f, 0.03f, 1};
// The pixel font's grid is 16: text at 32 reference pixels is drawn at a
// whole multiple of it from 720p up.
inline constexpr float kTextSize = 32;
inline constexpr float kSmallTextSize = 16;
// For captions of low buttons (under about 44): drawn 16 high at 720p and
// 32 from 1080p, always inside the frame.
inline constexpr float kLowButtonTextSize = 24;

// A rectangle without a picture; anchor glues a root to a point of the window.
engine::SceneObject* Rect(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                          engine::Vec2 center, engine::Vec2 size, engine::Vec2 anchor = {0.5f, 0.5f});
// A sliding panel: with a frame when framed, else an invisible full-window layer.
MenuAnim* Panel(engine::Scene& scene, const std::string& name, engine::Vec2 size, bool framed);
engine::UiText* Label(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                      engine::Vec2 center, engine::Vec2 size, float fontSize,
                      engine::Vec2 anchor = {0.5f, 0.5f});
// A framed button with a caption (text may be empty) and an optional icon on its left.
engine::UiButton* Button(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                         engine::Vec2 center, engine::Vec2 size, const std::string& caption,
                         std::function<void()> onClick, engine::Vec2 anchor = {0.5f, 0.5f});
// A square button showing only a picture.
engine::UiButton* IconButton(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                             engine::Vec2 center, float side, const engine::Sprite* icon,
                             std::function<void()> onClick, engine::Vec2 anchor = {0.5f, 0.5f});
engine::UiImage* Image(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                       engine::Vec2 center, engine::Vec2 size, const engine::Sprite* sprite,
                       engine::Vec2 anchor = {0.5f, 0.5f});
// A light label that lies on the world with no panel under it: outlined.
engine::UiText* WorldLabel(engine::Scene& scene, const std::string& name, engine::SceneObject* parent,
                           engine::Vec2 center, engine::Vec2 size, float fontSize,
                           engine::Vec2 anchor = {0.5f, 0.5f});
// Makes a panel one the keyboard and a controller move about in (see
// engine::UiFocusScope): back is pressed by Esc, Backspace or B, first are
// focused when it opens (the first that can be pressed). Call it once the
// panel's buttons are made: the back button shows Esc (B), and with
// pressHints each other button Enter (A) while it has the focus.
engine::UiFocusScope* Focus(engine::SceneObject* panel, engine::UiButton* back,
                            std::vector<engine::UiButton*> first = {}, bool pressHints = true);
// After a click on opener that took its panel away (a page or a dialog
// opened over it), the panel's focus comes back to opener when the panel
// does. Call it once the panel's Focus is made.
void ReturnFocus(engine::UiButton* opener, engine::SceneObject* panel);
// The caption text of a button made by Button.
engine::UiText* CaptionOf(engine::UiButton* button);

}  // namespace ui_kit
}  // namespace underdig
