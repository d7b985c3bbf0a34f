#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "ui/input_mngr.h"
#include "world/cargo.h"
#include "world/cell_info.h"
#include "world/robot_link.h"
#include "world/us.h"

namespace underdig {

namespace engine {
class SceneObject;
class SpriteRenderer;
class UiButton;
class UiImage;
class UiText;
struct Sprite;
}  // namespace engine

class Cell;

// The player's mining robot: its state machine, its place in the world, its
// animation and the game screen's robot controls. Every frame it runs the
// tutorial, a pending rescue, the fuel light and the button refreshes, then
// the work of its state.
class Roby : public engine::Behaviour, public RobotLink, public US::HudLink {
 public:
  enum class RobyStates : std::int32_t {
    Ground = 0,
    Ready = 1,
    DigLeft = 2,
    DigRight = 3,
    DigTop = 4,
    DigBottom = 5,
    MineDriveLeft = 6,
    MineDriveRight = 7,
    MineDriveBottom = 8,
    MineDriveTop = 9,
    Map = 10,
    MenuSave = 11,
    MenuGas = 12,
    MenuCargo = 13,
    MenuStore = 14,
    MenuBank = 15,
    Tutorial = 16,
    MenuPause = 17,
    BombExplodeAnim = 18
  };
  enum class BuildingTypes : std::int32_t { None = 0, Gas = 1, Store = 2, Teleport = 3, Bank = 4, Home = 5 };

  static Roby* ins;

  static constexpr float fBompExloadeAnimTime = 0.2f;  ///< seconds of the bomb animation
  static constexpr float fSndEnginePitchReady = 0.8f;
  static constexpr float fSndEngineVolumeReady = 0.2f;
  static constexpr float fSndEnginePitchDrive = 1.1f;
  static constexpr float fSndEngineVolumeDrive = 0.2f;
  static constexpr float fSndEnginePitchMining = 1.25f;
  static constexpr float fSndEngineVolumeMining = 0.4f;

  static constexpr const char* kTutorial0 = "Your aim is to collect minerals. Use arrow keys to control Roby";
  static constexpr const char* kTutorial1 = "Sell minerals and upgrade Roby in the shop";
  static constexpr const char* kTutorial2 =
      "Use teleport button to return home. Use Teleport Station to teleport back";
  static constexpr const char* kTutorial3 = "Good luck";
  static constexpr const char* kOutOfFuel = "Out of fuel. You have lost your cargo.";
  static constexpr const char* kCargoFull = "Cargo is full. Go to the Store.";
  static constexpr const char* kFreeTransport = "Free Transport. Use map menu to edit.";
  static constexpr const char* kGameSaved = "Game Saved";
  static constexpr const char* kSaveKept = "Your last save is kept.";
  static constexpr const char* kQuitAnyway = "Quit anyway?";
  static constexpr const char* kWelcomeScene = "Welcome";

  Roby();
  ~Roby() override;

  RobyStates robyState = RobyStates::Ground;      ///< current state
  RobyStates lastRobyState = RobyStates::Ground;  ///< state before the last change; menus return to it
  int iCurX = 0, iCurY = 0;                       ///< the robot's cell
  std::vector<const engine::Sprite*> listSpriteDriveSide;             ///< frames facing right
  std::vector<const engine::Sprite*> listSpriteDrive;                 ///< frames facing down
  std::vector<const engine::Sprite*> listSpriteDig;                   ///< frames facing down
  std::vector<const engine::Sprite*> listSpriteDigSide;               ///< frames facing right
  engine::UiText* txCargoRemCount = nullptr;                          ///< free cargo slots
  engine::UiText* txCoinCount = nullptr;                              ///< coins
  engine::UiText* txFuelRem = nullptr;                                ///< fuel left and capacity
  engine::UiButton* btnAction = nullptr;                              ///< opens the building's menu
  engine::UiText* txAction = nullptr;                                 ///< its caption
  BuildingTypes buildingCurrent = BuildingTypes::None;                ///< building the robot stands at
  float fBuildingGasXmin = -10.5f, fBuildingGasXMax = -7.5f;          ///< world x, both ends included
  float fBuildingStoreXmin = -5.5f, fBuildingStoreXMax = -2.5f;       ///< world x
  float fBuildingTeleportXmin = -0.7f, fBuildingTeleportXMax = 0.7f;  ///< world x
  float fBuildingBankXmin = 2.5f, fTeleportBankXMax = 5.5f;           ///< world x
  float fBuildingHomeXmin = 7.0f, fTeleportHomeXMax = 10.0f;          ///< world x
  bool bDrillEnabled = true;                                          ///< the drill switch
  Cell* cellTarget = nullptr;                                         ///< cell being drilled or driven into
  int iSpriteCur = 0;                                                 ///< current animation frame
  float fSpriteAnimTotal = 0.15f;                                     ///< seconds per frame
  float fSpriteAnimRem = 0;                                           ///< seconds left of the frame
  float fGroundY = 0.825f;                                            ///< world y of the robot on the surface
  float fStartX = 0;                     ///< world x of the start and rescue point
  float fGroundMoveSpeed = 2;            ///< world units per second on the surface
  std::unique_ptr<Cargo> cargo;          ///< the hold, made anew at every game start
  bool bRescueAfterUpdate = false;       ///< a rescue is pending
  float fRescueShowTimeRem = 0;          ///< seconds until it happens
  engine::UiImage* imgFuelBg = nullptr;  ///< the fuel display's background: the warning light
  float fFuelLightTimeRem = 0;           ///< seconds of the light's blink
  engine::UiButton* btnTeleport = nullptr;
  engine::UiText* txTeleportReq = nullptr;  ///< teleport stones held
  engine::UiImage* imgDrill = nullptr;      ///< drill switch picture
  const engine::Sprite* spriteDrillEneabled = nullptr;
  const engine::Sprite* spriteDrillDisabled = nullptr;
  engine::UiButton* btnMap = nullptr;
  engine::UiButton* btnBomb = nullptr;
  engine::UiText* txBombCount = nullptr;  ///< bombs held / capacity
  engine::SceneObject* goBombExplode = nullptr;
  engine::SpriteRenderer* srBombExplode = nullptr;
  float fBombExploadeAnimRem = 0;                                  ///< seconds left of the explosion
  engine::UiText* txCurPos = nullptr;                              ///< the robot's cell, "x,y"
  InputMngr::MoveTypes moveTypeTube = InputMngr::MoveTypes::None;  ///< direction of a tube ride

  void Awake() override;
  void Update() override;

  void StartGame();
  void ChangeRobyState(RobyStates robyStateNew);
  void UpdateCurPos(float x, float y);
  void UpdateSprite();
  bool CheckSpriteAnim();

  bool UpdateReady();

  Cell* GetDigStartCell(RobyStates stateDig);
  bool StartDigging(RobyStates stateDig);
  void UpdateDig();
  // What opening the cell yielded, for the player; empty when nothing.
  std::string AfterDig(Cell* c, bool bBomb, bool bCheckCellForFalling);
  void ConsumeFuel(float fConsume);
  void CheckFuelRem();
  void SetRescueFlag();
  void RescueRoby();
  void CheckFuelLight();
  void UpdateUiDrill();
  void BtnDrillClick();

  void UpdateMineDrive();
  bool StartTubeDrive(InputMngr::MoveTypes moveTypeNew);
  static InputMngr::MoveTypes GetMoveTypeForTubeDrive(InputMngr::MoveTypes moveTypeIn,
                                                      CellInfo::CellSubTypes cst);
  float GetMineDriveSpeed() const;

  std::string CheckCellForTreasure(Cell* c, bool bCheckCellForFalling);
  void UpdateUiCargoRemCount();

  void UpdateOnGround();
  void BtnActionClick();
  void UpdateUiCoinCount();
  void UpdateUiFuelRem();

  void UpdateTeleportButton();
  void UpdateUiBomb();

  // The robot's buttons, each handled by the Btn... operation of its name.
  enum class Button {
    Action,
    Drill,
    Bomb,
    BombBuy,
    Cargo,
    Map,
    Pause,
    Teleport,
    ShowInfOk,
    MenuSaveOk,
    MenuSaveCancel,
    GasStationClose,
    Store_1Close,
    CargoClose,
    CargoWatchVideo,
    BankOk,
    BankCancel,
    PauseMenuResume,
    PauseMenuQuit,
    QuitConfirmOk,
    QuitConfirmCancel,
    TeleportBaseTeleport,
    TeleportBaseClose
  };
  // Whether the button's handler acts now. Every handler asks this first, so
  // a key or a controller reaching a handler the screen does not show changes
  // nothing: a menu opens only from play at rest, a closer only acts on its
  // own menu, and a dialog lying over a state lets only its own buttons act.
  bool MayPress(Button button) const;

  void BtnShowInfOkClick();
  void ShowInformation(const std::string& sInf, bool bRate);
  void BtnMenuSaveOk();
  void BtnMenuSaveCancel();
  void BtnGasStationCloseClick();
  void BtnStore_1CloseClick();
  void BtnCargoClick();
  void BtnCargoCloseClick();
  void BtnCargoWatchVideoClick();
  void BtnBankOkClick();
  void BtnBankCancelClick();
  void BtnPauseClick();
  void BtnPauseMenuResumeClick();
  void BtnPauseMenuQuitClick();
  void BtnQuitConfirmOkClick();
  bool bQuitUnsaved = false;  ///< a save on quitting failed: the next Quit leaves without one
  void BtnQuitConfirmCancelClick();
  void VideoFinished() override;
  void VideoFailed() override;

  // ---- as the folders below see the robot
  const engine::SceneObject* Body() const override { return gameObject; }
  bool InMap() const override { return robyState == RobyStates::Map; }
  bool InTutorial() const override { return robyState == RobyStates::Tutorial; }
  int CellX() const override { return iCurX; }
  int CellY() const override { return iCurY; }
  Cargo* Hold() override { return cargo.get(); }
  void StoneLanded(const Cell& cell) override;
  // The HUD's refreshers, told by US and the hold after each change.
  void CounterChanged(US::Counter counter) override;

  void BtnBombClick();
  void UpdateBombExplodeAnim();
  void BombExplode();
  void BombBuyClick();

  // ---- map
  void BtnMapClick();

  // ---- teleport
  void Teleport(float fTelX, float fTelY, bool bFree);
  void BtnTeleportToHomeClick();
  void BtnTeleportBaseTeleportClick(int iBtn);
  void BtnTeleportBaseCloseClick();

  // ---- tubes
  int iTubeRideStartX = 0,
      iTubeRideStartY = 0;  ///< the cell a tube ride set out from; a ring ride ends there
  InputMngr::MoveTypes moveTypeTubeRideStart = InputMngr::MoveTypes::None;  ///< the way it set out

  // Half to the even neighbour; on the surface (y above half the ground
  // line) the row is 1.
  static int RoundToCell(float v);
  int CellRowOf(float y) const;

 private:
  engine::SpriteRenderer* sr_ = nullptr;

  void UpdateTutorial();
  // The work of the handlers of the same name, for the callers that have
  // checked the state themselves.
  void CloseCargoMenu();
  void CloseBankMenu();
  void CloseTeleportBaseMenu();
  // A save that landed in the data folder is told once its copy has reached
  // the browser's storage (at once on the desktop).
  void ShowSaveOutcome();
  int saveCopyTicket_ = 0;
  bool saveCopyPending_ = false;
  bool saveLanding_ = false;  ///< a save begun here has not landed yet
  // Quitting with a save: leaves once it has landed, or says why it failed.
  void QuitOnceSaved();
  bool quitLanding_ = false;  ///< the quit's save has not landed yet
  bool saveRate_ = false;
  // Play runs: no dialog holds it and no rescue is on its way.
  bool AtRest() const;
  void PlayEngineSound(float fPitch, float fVolume);
  void PauseEngineSound();
  void SetText(engine::UiText* text, const std::string& value);
  void ShowAds(bool show);
};

}  // namespace underdig
