#pragma once
#include <string>
#include <string_view>

namespace underdig {

// Opens a web address with the desktop's opener (xdg-open by default). The
// opener is started directly, never through a shell, and gets the address as
// its one argument; only plain http and https addresses are passed on.
class Browser {
 public:
  // True when the opener was started; false (and logged) when the address is
  // refused or the opener cannot be started. Does not wait for the opener.
  static bool OpenUrl(std::string_view url);
  // True for an http:// or https:// address with something after the scheme
  // and no spaces, control characters or backslashes.
  static bool IsAcceptedUrl(std::string_view url);

  // The program started for an address, looked up on PATH; tests put a
  // harmless one here. Empty restores the default.
  static void SetOpener(std::string command);
  static const std::string& Opener();
};

}  // namespace underdig
