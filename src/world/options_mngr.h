#pragma once
#include <array>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/input.h"

namespace underdig {

// The player's own settings: the keys and controller buttons of the
// actions of play, the volumes, the UI scale, full screen, screen shake and
// rumble. Kept in the settings store under keys of their own (all begin
// with "opt_"), read when the manager is created and stored at every
// change. One per scene; the statics answer with the defaults when none is.
class OptionsMngr : public engine::Behaviour {
 public:
  enum class Actions : std::int32_t { Action, Drill, Bomb, Cargo, Teleport, Map, Pause, MapMenu, Count };
  static constexpr int kActionCount = static_cast<int>(Actions::Count);
  // UI scale steps in percent on top of the automatic fit; 0 is the fit itself.
  static constexpr std::array<int, 8> listUiScaleSteps{0, 75, 90, 110, 125, 150, 175, 200};

  static OptionsMngr* ins;

  OptionsMngr();
  ~OptionsMngr() override;

  std::array<Key, kActionCount> listKey{};        ///< the key of each action
  std::array<PadButton, kActionCount> listPad{};  ///< the controller button of each action
  float fMusicVolume = 1;                         ///< 0..1, under the music switch
  float fFxVolume = 1;                            ///< 0..1, under the effects switch
  int iUiScale = 0;                               ///< percent on top of the automatic fit; 0: the fit
  bool bFullScreen = false;
  bool bScreenShake = true;
  bool bRumble = true;       ///< a controller rumbles on a crush and an explosion
  bool bSaveOnQuit = false;  ///< quitting to the slot menu saves the game first

  void Awake() override;
  void Load();
  void Store() const;
  // Hands the UI scale to the layout (the sound reads the volumes itself).
  void Apply() const;

  static const char* ActionName(Actions a);
  static Key DefaultKey(Actions a);
  static PadButton DefaultPad(Actions a);
  // Keys and buttons the menus and the driving keep for themselves
  // (arrows, WASD, Enter, Space, Esc, Backspace, F11, F12; A and B).
  static bool IsReservedKey(Key k);
  static bool IsReservedPad(PadButton b);
  // Binds the key (button) to the action. Empty when done, else what to tell
  // the player: the key is kept for the menus, or another action has it.
  std::string BindKey(Actions a, Key k);
  std::string BindPad(Actions a, PadButton b);
  void ResetBindings();

  // The action's key or button went down this frame (Enter stands for the
  // action button and Esc for pause as well).
  static bool IsPressed(Actions a);
  static Key KeyOf(Actions a);
  static PadButton PadOf(Actions a);
  // The scale the layout is multiplied by: 1 for the fit.
  static float UiScaleFactor();
  // Asks the host for a rumble (strength 0..1), unless the player turned it off.
  static void Rumble(float strength, float seconds);
  static bool ScreenShake();
  static bool SaveOnQuit();

 private:
  void Defaults();
};

}  // namespace underdig
