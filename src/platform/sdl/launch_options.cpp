/*
 * Turns the argument list into a LaunchOptions in two stages. ParserOf builds a table that ties
 * each option to a field of one struct, and Parse runs the arguments through it, then checks the
 * combinations that no single option can judge. Usage builds the same table over a throwaway
 * struct, so the help text and the accepted options come from one list.
 */
#include "platform/sdl/launch_options.h"

#include <charconv>

#include "platform/option_parser.h"

namespace underdig::sdl {

namespace {

// "WxH" within what a window can be.
bool ReadWindow(const std::string& size, LaunchOptions& o) {
  // Both reads must stop exactly at the 'x' and at the end, so "1280x720p" and "640x480x2" are
  // refused. A missing number ("x720") or one too big for an int passes that test but leaves its 0
  // in place, and the range check below refuses it.
  const size_t x = size.find('x');
  int w = 0, h = 0;
  const bool ok =
      x != std::string::npos && std::from_chars(size.data(), size.data() + x, w).ptr == size.data() + x &&
      std::from_chars(size.data() + x + 1, size.data() + size.size(), h).ptr == size.data() + size.size();
  if (!ok || w < 320 || h < 240 || w > 16384 || h > 16384) return false;
  // Written only once both sides hold, so a refused size leaves the defaults.
  o.width = w;
  o.height = h;
  return true;
}

// The window reader keeps a reference to o, so o must outlive the returned parser.
OptionParser ParserOf(LaunchOptions& o) {
  OptionParser p("underdig");
  p.Text("--data", "DIR", o.dataDir, "keep saves, settings and the log in DIR")
      .Text("--scene", "NAME", o.scene, "start in scene NAME")
      .Value("--frames", "N", OptionParser::WholeAbove0(o.frames), "a whole number above 0",
             "run N frames, then quit")
      .Flag("--arrows", o.arrows, "show the on-screen arrow buttons on a desktop too")
      .Value(
          "--window", "WxH", [&o](const std::string& v) { return ReadWindow(v, o); },
          "a size such as 1280x720 (at least 320x240)", "open the window at that size (default 1280x720)")
      .Flag("--fullscreen", o.fullscreen, "open filling the display (F11 switches)")
      .Flag("--free-camera", o.freeCamera,
            "with --scene Mine: look over the world with the arrow keys, no robot")
      .Text("--record", "FILE", o.recordFile, "play a new game and record it into FILE")
      .Text("--replay", "FILE", o.replayFile, "play a recording again and print the game's state hash")
      .Flag("--headless", o.headless, "with --replay: no window, as fast as it goes")
      .Value("--hash-every", "N", OptionParser::WholeAbove0(o.hashEvery), "a whole number above 0",
             "with --replay: print the hash every N frames too")
      .Note("(record and replay use an empty data directory: --data")
      .Note("names one that is empty or new, else a temporary one)")
      .Text("--dump-art", "DIR", o.dumpArtDir, "write every picture of the game as PNG into DIR, then quit");
  return p;
}

}  // namespace

std::optional<LaunchOptions> LaunchOptions::Parse(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  if (!ParserOf(o).Parse(args, o.help, error)) return std::nullopt;
  // Checked after the whole line is read, so the order of the arguments does not matter.
  if (!o.recordFile.empty() && !o.replayFile.empty()) {
    error = "--record and --replay cannot go together";
    return std::nullopt;
  }
  if ((!o.recordFile.empty() || !o.replayFile.empty()) && (o.freeCamera || o.arrows)) {
    error = "--record and --replay play the game as it ships: no --free-camera or --arrows";
    return std::nullopt;
  }
  if (o.headless && o.replayFile.empty()) {
    error = "--headless goes with --replay";
    return std::nullopt;
  }
  return o;
}

std::string LaunchOptions::Usage() {
  LaunchOptions o;
  return ParserOf(o).Usage();
}

}  // namespace underdig::sdl
