/*
 * Defines the shared service pointers and the accessors, which pass a pointer and the caller's
 * place to one check that returns the service or ends the program.
 */
#include "platform/services.h"

#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace underdig {

// Constant-initialised, so even another file's static initialiser reads null here, not garbage.
SettingsStore* Services::settings = nullptr;
FileSystem* Services::files = nullptr;
Random* Services::random = nullptr;
AdsService* Services::ads = nullptr;

namespace {

template <class T>
T& Require(T* service, const char* name, const char* function, const char* file, int line) {
  if (service) return *service;
  Log::Error(std::string("Services:") + name + " : not set (asked for by " + function + " at " + file + ":" +
             std::to_string(line) + ")");
  // Abort runs no destructors, so a settings batch still open is not committed on the way out.
  std::abort();
}

}  // namespace

SettingsStore& Services::Settings(const char* function, const char* file, int line) {
  return Require(settings, "Settings", function, file, line);
}
FileSystem& Services::Files(const char* function, const char* file, int line) {
  return Require(files, "Files", function, file, line);
}
// The log names the accessor, "Draws", not the pointer `random`.
Random& Services::Draws(const char* function, const char* file, int line) {
  return Require(random, "Draws", function, file, line);
}

}  // namespace underdig
