#include "platform/sdl/controller_set.h"

#include <SDL.h>

#include <string>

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

bool ControllerSet::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_CONTROLLERDEVICEADDED) {
    Open(e.cdevice.which);  // a device index here
    return true;
  }
  if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
    auto it = pads_.find(e.cdevice.which);  // an instance id here
    if (it != pads_.end()) {
      SDL_GameControllerClose(it->second);
      pads_.erase(it);
    }
    return true;
  }
  return false;
}

int ControllerSet::Axis(int stick, bool dpadNegative, bool dpadPositive) {
  if (dpadNegative != dpadPositive) return dpadNegative ? -1 : 1;
  if (stick <= -kDeadZone) return -1;
  if (stick >= kDeadZone) return 1;
  return 0;
}

int ControllerSet::Horizontal() const {
  for (auto& [id, pad] : pads_) {
    const int v = Axis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                       SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                       SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    if (v != 0) return v;
  }
  return 0;
}

int ControllerSet::Vertical() const {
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
