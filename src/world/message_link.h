#pragma once
#include <string>

namespace underdig {

// A short message for the player from below the menus (a stone about to
// fall); the menus show it and are ins while they live.
class MessageLink {
 public:
  static inline MessageLink* ins = nullptr;

  virtual void ShowShortInformation(const std::string& text, float seconds) = 0;

 protected:
  ~MessageLink() = default;
};

}  // namespace underdig
