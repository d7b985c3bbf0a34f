#include "platform/browser.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
extern char** environ;
#endif

namespace underdig {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

std::string& OpenerCommand() {
  static std::string command = kDefaultOpener;
  return command;
}

bool HasPrefix(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A refused address may hold anything; keep the log line on one line.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7f ? '?' : c;
  }
  if (s.size() > 200) out += "...";
  return out;
}

}  // namespace

bool Browser::IsAcceptedUrl(std::string_view url) {
  std::string_view rest;
  if (HasPrefix(url, "https://")) {
    rest = url.substr(8);
  } else if (HasPrefix(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty()) return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
    // Debian's xdg-open passes the address through a shell echo, which
    // turns "\\n" and its kin into control characters.
    if (c == '\\') return false;
  }
  return true;
}

bool Browser::OpenUrl(std::string_view url) {
  if (!IsAcceptedUrl(url)) {
    Log::Warning("Browser:OpenUrl : refused address \"" + Printable(url) + "\"");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // The page opens it in a new tab; the game page keeps running.
  const std::string address(url);
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, address.c_str());
#else
  std::string command = Opener();
  std::string address(url);
  char* argv[] = {command.data(), address.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, command.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    Log::Error("Browser:OpenUrl : cannot start " + command + " : " + std::strerror(rc));
    return false;
  }
  // Reap the opener off the main thread so that it never lingers as a zombie
  // and the game never waits for a browser to start.
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
#endif
  return true;
}

void Browser::SetOpener(std::string command) {
  OpenerCommand() = command.empty() ? std::string(kDefaultOpener) : std::move(command);
}

const std::string& Browser::Opener() { return OpenerCommand(); }

}  // namespace underdig
