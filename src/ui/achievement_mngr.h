#pragma once
#include <deque>
#include <vector>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class SceneObject;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

// Judges the achievements every frame of play and tells the player of each
// one earned with a short toast: its badge and name, for a few seconds.
// A toast waits while a dialog or menu holds the game, and stands aside
// when one opens, so it never covers what the player must read.
class AchievementMngr : public engine::Behaviour {
 public:
  static AchievementMngr* ins;
  static constexpr float kToastTime = 3.0f;  ///< seconds a toast is shown
  static constexpr const char* kToastTitle = "Achievement!";

  AchievementMngr();
  ~AchievementMngr() override;

  engine::SceneObject* goToast = nullptr;              ///< the toast panel
  engine::UiImage* imgToastBadge = nullptr;            ///< its badge
  engine::UiText* txToast = nullptr;                   ///< its name line
  std::vector<const engine::Sprite*> listSpriteBadge;  ///< one badge per achievement
  float fToastTimeRem = 0;                             ///< seconds left of the toast shown
  int iToastShown = -1;                                ///< the achievement on the toast; -1 when none

  void Start() override;
  void Update() override;
  // Achievements earned and not yet shown, oldest first.
  const std::deque<int>& Waiting() const { return waiting_; }

 private:
  std::deque<int> waiting_;
};

}  // namespace underdig
