#pragma once

namespace underdig {

class SettingsStore;
class FileSystem;
class Random;

// The platform services the game classes stand on. The host (or a test
// fixture) sets them before it builds a scene and clears them after.
struct Services {
  static SettingsStore* settings;
  static FileSystem* files;
  static Random* random;
};

}  // namespace underdig
