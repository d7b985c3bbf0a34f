#pragma once

namespace underdig {

class AdsService;
class FileSystem;
class Random;
class SettingsStore;

// Sets the platform services for the game's scenes, with the scenes
// registered and their options at their defaults; on every way out unloads
// the scene and clears the services, so nothing outlives what they point to.
// What the app, the bot and the test fixtures all set up the same way.
class ServicesScope {
 public:
  ServicesScope(FileSystem& files, SettingsStore& settings, Random& random, AdsService& ads);
  ~ServicesScope();
  ServicesScope(const ServicesScope&) = delete;
  ServicesScope& operator=(const ServicesScope&) = delete;
};

}  // namespace underdig
