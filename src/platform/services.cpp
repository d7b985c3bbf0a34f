#include "platform/services.h"

#include <cstdlib>
#include <string>

#include "platform/log.h"

namespace underdig {

SettingsStore* Services::settings = nullptr;
FileSystem* Services::files = nullptr;
Random* Services::random = nullptr;
AdsService* Services::ads = nullptr;

namespace {

template <class T>
T& Require(T* service, const char* name, const std::source_location& where) {
  if (service) return *service;
  Log::Error(std::string("Services:") + name + " : not set (asked for by " + where.function_name() + " at " +
             where.file_name() + ":" + std::to_string(where.line()) + ")");
  std::abort();
}

}  // namespace

SettingsStore& Services::Settings(std::source_location where) { return Require(settings, "Settings", where); }
FileSystem& Services::Files(std::source_location where) { return Require(files, "Files", where); }
Random& Services::Draws(std::source_location where) { return Require(random, "Draws", where); }

}  // namespace underdig
