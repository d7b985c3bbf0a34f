#pragma once
#include <functional>
#include <string>

#include "platform/engine/vec2.h"

namespace underdig {

namespace engine {
class Scene;
class SceneObject;
class UiButton;
}  // namespace engine

class SettingsMngr;

// Builds the settings page of a scene: the panels "maSettings" and
// "maControls" with their SettingsMngr. Each row of the general page is one
// call of the Rows helper below, so a row is added by adding one line.
SettingsMngr* BuildSettingsPage(engine::Scene& scene);

namespace settings_page {

// The rows of the general page, top down; each is a label on the left and
// a control on the right, kept up to date every frame.
class Rows {
 public:
  Rows(engine::Scene& scene, engine::SceneObject* panel, float top, float pitch);
  // A slider 0..1: drag or click it, or left and right while it has the focus.
  engine::UiButton* Slider(const std::string& name, const std::string& label, std::function<float()> get,
                           std::function<void(float)> set);
  // An on/off switch; a press flips it.
  engine::UiButton* Toggle(const std::string& name, const std::string& label, std::function<bool()> get,
                           std::function<void(bool)> set);
  // One of a list; a press (or right) takes the next, left the one before.
  engine::UiButton* Choice(const std::string& name, const std::string& label,
                           std::function<std::string()> text, std::function<void(int)> step);
  float NextY() const { return y_; }

 private:
  engine::SceneObject* Label(const std::string& name, const std::string& label);
  engine::Scene& scene_;
  engine::SceneObject* panel_;
  float y_;
  float pitch_;
};

}  // namespace settings_page
}  // namespace underdig
