#pragma once
#include <optional>
#include <string>
#include <vector>

namespace underdig::sdl {

// The program's command line.
struct LaunchOptions {
  std::string dataDir;     ///< empty: the platform's per-user folder
  std::string dumpArtDir;  ///< non-empty: write the art there and quit
  std::string scene;       ///< empty: the game's first scene
  int frames = -1;         ///< > 0: quit after that many frames; -1 runs until closed
  bool help = false;
  bool freeCamera = false;  ///< the game scene as a world viewer, panned by the arrow keys
  bool arrows = false;      ///< the on-screen arrows on a desktop too
  bool fullscreen = false;  ///< open filling the display
  int width = 1280;         ///< window size
  int height = 720;
  std::string recordFile;   ///< non-empty: record the run into this file
  std::string replayFile;   ///< non-empty: play this recording again
  bool headless = false;    ///< with replayFile: without a window, as fast as it goes
  long long hashEvery = 0;  ///< > 0: a replay prints the state hash every that many frames

  // Parses args (without the program name). No value, with error set to a
  // line for the player, when an argument is unknown or malformed.
  static std::optional<LaunchOptions> Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
};

}  // namespace underdig::sdl
