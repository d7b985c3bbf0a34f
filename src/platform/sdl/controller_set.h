#pragma once
#include <cstdint>
#include <map>

typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace underdig::sdl {

// The game controllers plugged in, opened and closed as they come and go.
// Their left sticks and d-pads give the same raw axes as the arrow keys;
// their buttons and triggers go into Input as PadButtons; a rumble plays on
// the controller used last.
class ControllerSet {
 public:
  // Stick travel (of 32767) ignored around the centre: worn sticks rest off centre.
  static constexpr int kDeadZone = 10000;
  // Trigger travel (of 32767) that counts as pulled, and as let go again.
  static constexpr int kTriggerDown = 16000;
  static constexpr int kTriggerUp = 8000;

  ControllerSet() = default;
  ~ControllerSet();
  ControllerSet(const ControllerSet&) = delete;
  ControllerSet& operator=(const ControllerSet&) = delete;

  // Opens the controllers already present (events cover later ones).
  void OpenAll();
  // Handles controller events (plugged in or out, buttons, triggers);
  // false for other events.
  bool HandleEvent(const SDL_Event& e);
  // A rumble of strength 0..1 for seconds on the controller used last;
  // false when it has none (or there is no controller).
  bool Rumble(float strength, float seconds);
  std::size_t Count() const { return pads_.size(); }

  // -1, 0 or 1 over every controller: a d-pad wins over the stick.
  int Horizontal() const;
  int Vertical() const;  ///< up is +1, as the game counts y upwards

  // One axis from a stick reading (SDL: negative is left / up) and the two
  // d-pad buttons of that axis.
  static int Axis(int stick, bool dpadNegative, bool dpadPositive);

 private:
  void Open(int deviceIndex);
  void Button(std::int32_t pad, int padButton, bool down);
  std::map<std::int32_t, SDL_GameController*> pads_;  // by joystick instance id
  std::map<std::int32_t, std::uint32_t> held_;        // PadButton bits each controller holds
  std::int32_t last_ = -1;                            // the controller used last
};

}  // namespace underdig::sdl
