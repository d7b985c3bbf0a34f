#pragma once
#include <cstdint>
#include <map>

typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace underdig::sdl {

// The game controllers plugged in, opened and closed as they come and go.
// Their left sticks and d-pads give the same raw axes as the arrow keys.
class ControllerSet {
 public:
  // Stick travel (of 32767) ignored around the centre: worn sticks rest off centre.
  static constexpr int kDeadZone = 10000;

  ControllerSet() = default;
  ~ControllerSet();
  ControllerSet(const ControllerSet&) = delete;
  ControllerSet& operator=(const ControllerSet&) = delete;

  // Opens the controllers already present (events cover later ones).
  void OpenAll();
  // Handles SDL_CONTROLLERDEVICEADDED / REMOVED; false for other events.
  bool HandleEvent(const SDL_Event& e);
  std::size_t Count() const { return pads_.size(); }

  // -1, 0 or 1 over every controller: a d-pad wins over the stick.
  int Horizontal() const;
  int Vertical() const;  ///< up is +1, as the game counts y upwards

  // One axis from a stick reading (SDL: negative is left / up) and the two
  // d-pad buttons of that axis.
  static int Axis(int stick, bool dpadNegative, bool dpadPositive);

 private:
  void Open(int deviceIndex);
  std::map<std::int32_t, SDL_GameController*> pads_;  // by joystick instance id
};

}  // namespace underdig::sdl
