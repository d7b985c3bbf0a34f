/*
 * Turns SDL's controller events into button changes for Input and reads sticks and d-pads on
 * demand. Open files each controller under its instance id, and HandleEvent sends buttons and
 * triggers alike through Button, which keeps a word of held bits per controller and reports the
 * union of them all. The same events note which controller was used last, and Rumble picks its
 * target from that. Axes are not stored: Horizontal and Vertical ask SDL at each call.
 */
#include "platform/sdl/controller_set.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "platform/log.h"

namespace underdig::sdl {

ControllerSet::~ControllerSet() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void ControllerSet::OpenAll() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

void ControllerSet::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // A device index shifts as controllers come and go, while the instance id stays with one for as
  // long as it is plugged in, so the maps use the id.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads_.count(id)) return;  // ADDED also arrives for pads opened by OpenAll
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    Log::Warning(std::string("ControllerSet:Open : cannot open controller : ") + SDL_GetError());
    return;
  }
  pads_[id] = pad;
  Log::Info(std::string("ControllerSet:Open : ") +
            (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
}

namespace {
// The d-pad is read as axes; the rest by the name of its place.
int PadButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return static_cast<int>(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B:
      return static_cast<int>(PadButton::B);
    case SDL_CONTROLLER_BUTTON_X:
      return static_cast<int>(PadButton::X);
    case SDL_CONTROLLER_BUTTON_Y:
      return static_cast<int>(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_BACK:
      return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_START:
      return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return static_cast<int>(PadButton::LeftStick);
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return static_cast<int>(PadButton::RightStick);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return static_cast<int>(PadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return static_cast<int>(PadButton::RightShoulder);
    default:
      // The d-pad and buttons not listed end here; Button ignores the -1, though HandleEvent still
      // counts the event as handled.
      return -1;
  }
}
}  // namespace

void ControllerSet::Button(std::int32_t pad, int b, bool down) {
  if (b < 0) return;
  std::uint32_t& bits = held_[pad];
  // Each button takes one bit of a 32-bit word, so b must stay below 32.
  const std::uint32_t bit = 1u << b;
  // A repeated state changes nothing, so releasing a button that was not held neither reaches
  // Input nor touches last_.
  if (((bits & bit) != 0) == down) return;
  bits = down ? bits | bit : bits & ~bit;
  last_ = pad;
  // Held on another controller, the button stays down.
  bool any = false;
  // If two controllers hold A and one lets go, the other's bit keeps any true and Input still sees
  // A down.
  for (auto& [id, other] : held_) any = any || (other & bit) != 0;
  Input::SetPadButton(static_cast<PadButton>(b), any);
}

bool ControllerSet::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Open(e.cdevice.which);  // a device index here
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);  // an instance id here
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
      }
      // What it held is let go: nothing stays pressed by a controller that left.
      for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) Button(e.cdevice.which, b, false);
      // Only after the releases above, as Button finds what was held in this map and would add the
      // entry again.
      held_.erase(e.cdevice.which);
      // Those releases may have made the leaving controller the last used one, so this check comes
      // after them too.
      if (last_ == e.cdevice.which) last_ = -1;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Button(e.cbutton.which, PadButtonOf(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      const bool left = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT;
      if (!left && e.caxis.axis != SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // Travel inside the dead zone does not count as use, so a drifting stick cannot draw the
        // rumble to its controller.
        if (std::abs(e.caxis.value) >= kDeadZone) last_ = e.caxis.which;
        return true;
      }
      const int b = static_cast<int>(left ? PadButton::LeftTrigger : PadButton::RightTrigger);
      // The held bit is the trigger's memory between events: a pull to 16000 presses, 12000 on the
      // way back changes nothing, and 7999 lets go.
      const bool held = (held_[e.caxis.which] & (1u << b)) != 0;
      // Apart, so a trigger resting near the line does not chatter.
      if (!held && e.caxis.value >= kTriggerDown) Button(e.caxis.which, b, true);
      if (held && e.caxis.value < kTriggerUp) Button(e.caxis.which, b, false);
      return true;
    }
    default:
      return false;
  }
}

bool ControllerSet::Rumble(float strength, float seconds) {
  auto it = pads_.find(last_);
  // When the last used controller is gone or none was used yet, the one with the lowest instance
  // id stands in.
  if (it == pads_.end()) it = pads_.begin();
  // Written as !(x > 0) so that NaN is turned down along with zero and negative values.
  if (it == pads_.end() || !(strength > 0) || !(seconds > 0)) return false;
  const auto level = static_cast<Uint16>(std::min(strength, 1.0f) * 0xffff);
  // Capped at two seconds: 0.25 gives 250 ms, 5 gives 2000.
  const auto ms = static_cast<Uint32>(std::min(seconds, 2.0f) * 1000);
  return SDL_GameControllerRumble(it->second, level, level, ms) == 0;
}

int ControllerSet::Axis(int stick, bool dpadNegative, bool dpadPositive) {
  // Both d-pad buttons together, like neither, leave the decision to the stick.
  if (dpadNegative != dpadPositive) return dpadNegative ? -1 : 1;
  if (stick <= -kDeadZone) return -1;
  if (stick >= kDeadZone) return 1;
  return 0;
}

int ControllerSet::Horizontal() const {
  // The first controller off centre, in order of instance id, decides; opposite directions on two
  // controllers do not cancel out.
  for (auto& [id, pad] : pads_) {
    const int v = Axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                       SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    if (v != 0) return v;
  }
  return 0;
}

int ControllerSet::Vertical() const {
  // D-pad up is passed as the negative side, so it gives -(-1) = 1, the same as a stick pushed up.
  for (auto& [id, pad] : pads_) {
    // SDL's stick y grows downwards; the game's grows upwards.
    const int v = -Axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY),
                        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP),
                        SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    if (v != 0) return v;
  }
  return 0;
}

}  // namespace underdig::sdl
