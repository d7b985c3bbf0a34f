#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "scenes/offline_ads.h"
#include "scenes/services_scope.h"
#include "test_dir.h"

namespace underdig {

// An empty data directory with the services over it, as a new player's
// first start finds them; the Random is seeded with seed.
struct Sandbox {
  explicit Sandbox(std::uint64_t seed = 1, std::string dirPath = {})
      : path(dirPath.empty() ? dir.path : dirPath),
        files(path),
        settings(files.PathOf("settings.sqlite3")),
        random(seed) {}
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  TestDir dir;
  std::string path;
  FileSystem files;
  SettingsStore settings;
  Random random;
  OfflineAds ads;
  ServicesScope services{files, settings, random, ads};
};

}  // namespace underdig
