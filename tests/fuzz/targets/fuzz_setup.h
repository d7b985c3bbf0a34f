#pragma once
// What every fuzz target shares: a data directory of its own for the whole
// run (emptied before each input), the services over it, and no log lines.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/settings_store.h"

namespace underdig::fuzz {

struct Setup {
  std::string dir;
  std::unique_ptr<FileSystem> files;

  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "underdig-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    files = std::make_unique<FileSystem>(dir);
    Services::files = files.get();
    Log::SetSink([](Log::Level, std::string_view) {});
  }
  ~Setup() {
    Services::files = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static Setup& Instance() {
    static Setup setup;
    return setup;
  }
  // Everything the last input left behind goes.
  void Clear() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      std::filesystem::remove_all(e.path(), ec);
  }
  bool Write(std::string_view name, std::string_view bytes) {
    return files->WriteAllText(files->PathOf(name), bytes, FileSystem::Durability::kCached);
  }
};

// A broken invariant: a crash libFuzzer reports with its input.
inline void Require(bool ok, const char* what, int line) {
  if (ok) return;
  std::fprintf(stderr, "broken invariant at line %d: %s\n", line, what);
  std::abort();
}
#define UNDERDIG_REQUIRE(x) ::underdig::fuzz::Require((x), #x, __LINE__)

}  // namespace underdig::fuzz
