#pragma once
#include <string>

#include "platform/engine/behaviour.h"

namespace underdig {

namespace engine {
class UiButton;
class UiText;
}  // namespace engine

class MenuAnim;

// Shows, hides and fills every panel of the game screen. The buttons that
// decide (save, quit, close) belong to the robot, which also pauses play.
class MenuMngr : public engine::Behaviour {
 public:
  static MenuMngr* ins;

  MenuMngr();
  ~MenuMngr() override;

  MenuAnim* maGame = nullptr;                    ///< the game screen's button bar
  MenuAnim* maSaveGame = nullptr;                ///< save dialog
  MenuAnim* maInformation = nullptr;             ///< information dialog
  MenuAnim* maGasStation = nullptr;              ///< gas station
  MenuAnim* maBank = nullptr;                    ///< bank dialog
  MenuAnim* maPause = nullptr;                   ///< pause menu
  MenuAnim* maQuitConfirm = nullptr;             ///< quit confirmation
  MenuAnim* maCommon = nullptr;                  ///< shown throughout the game
  MenuAnim* maTeleportBase = nullptr;            ///< teleport-base menu
  engine::UiText* txMenuInfText = nullptr;       ///< the information dialog's message
  MenuAnim* maCargo = nullptr;                   ///< cargo panel
  engine::UiText* txShortInformation = nullptr;  ///< the short message line
  float fShortInfTimeRem = 0;                    ///< seconds left of the short message; negative when none
  MenuAnim* maStore_1 = nullptr;                 ///< the store's upgrade page
  engine::UiButton* btnRate = nullptr;           ///< the information dialog's rate button

  void StartGame();
  void Update() override;

  void ShowInformation(const std::string& sInf, bool bRate);
  void HideInformation();
  void ShowShortInformation(const std::string& sInf, float fTime);
  void ShowMenuGame();
  void HideMenuGame();

 private:
  static void Hide(MenuAnim* ma);
  bool InTutorial() const;
};

}  // namespace underdig
