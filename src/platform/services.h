#pragma once

namespace underdig {

class SettingsStore;
class FileSystem;
class Random;
class AdsService;

// The platform services the game classes stand on. The host (or a test
// fixture) sets the pointers before it builds a scene and clears them after.
//
// Code that needs a service asks its accessor. A missing service is a fault of
// the host or the fixture, never of the player's data, and no stand-in could
// keep the promise the caller relies on (a save that lands on disk, a world
// that repeats under its seed), so the accessor logs which service was missing
// and where it was asked for, and stops the program.
struct Services {
  static SettingsStore* settings;
  static FileSystem* files;
  static Random* random;
  // Optional: no advertising when null (see AdsService).
  static AdsService* ads;

  // The callers' place comes from the compiler's built-ins, which GCC and
  // Clang both have (not every standard library has std::source_location).
  static SettingsStore& Settings(const char* function = __builtin_FUNCTION(),
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE());
  static FileSystem& Files(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                           int line = __builtin_LINE());
  static Random& Draws(const char* function = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                       int line = __builtin_LINE());
};

}  // namespace underdig
