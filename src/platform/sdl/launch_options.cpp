#include "platform/sdl/launch_options.h"

#include <charconv>

namespace underdig::sdl {

std::optional<LaunchOptions> LaunchOptions::Parse(const std::vector<std::string>& args, std::string& error) {
  LaunchOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--free-camera") {
      o.freeCamera = true;
    } else if (a == "--arrows") {
      o.arrows = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--window") {
      std::string size;
      if (!value(size)) return std::nullopt;
      const size_t x = size.find('x');
      int w = 0, h = 0;
      const bool ok =
          x != std::string::npos && std::from_chars(size.data(), size.data() + x, w).ptr == size.data() + x &&
          std::from_chars(size.data() + x + 1, size.data() + size.size(), h).ptr == size.data() + size.size();
      if (!ok || w < 320 || h < 240 || w > 16384 || h > 16384) {
        error = "--window needs a size such as 1280x720 (at least 320x240), not " + size;
        return std::nullopt;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--data") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--dump-art") {
      if (!value(o.dumpArtDir)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--record") {
      if (!value(o.recordFile)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replayFile)) return std::nullopt;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--hash-every") {
      std::string n;
      if (!value(n)) return std::nullopt;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), o.hashEvery);
      if (ec != std::errc() || end != n.data() + n.size() || o.hashEvery <= 0) {
        error = "--hash-every needs a whole number above 0, not " + n;
        return std::nullopt;
      }
    } else if (a == "--frames") {
      std::string n;
      if (!value(n)) return std::nullopt;
      int frames = 0;
      auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), frames);
      if (ec != std::errc() || end != n.data() + n.size() || frames <= 0) {
        error = "--frames needs a whole number above 0, not " + n;
        return std::nullopt;
      }
      o.frames = frames;
    } else {
      error = "unknown argument " + a;
      return std::nullopt;
    }
  }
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

const char* LaunchOptions::Usage() {
  return "usage: underdig [options]\n"
         "  --data DIR       keep saves, settings and the log in DIR\n"
         "  --scene NAME     start in scene NAME\n"
         "  --frames N       run N frames, then quit\n"
         "  --arrows         show the on-screen arrow buttons on a desktop too\n"
         "  --window WxH     open the window at that size (default 1280x720)\n"
         "  --fullscreen     open filling the display (F11 switches)\n"
         "  --free-camera    with --scene Mine: look over the world with the arrow keys, no robot\n"
         "  --record FILE    play a new game and record it into FILE\n"
         "  --replay FILE    play a recording again and print the game's state hash\n"
         "  --headless       with --replay: no window, as fast as it goes\n"
         "  --hash-every N   with --replay: print the hash every N frames too\n"
         "                   (record and replay use an empty data directory: --data\n"
         "                   names one that is empty or new, else a temporary one)\n"
         "  --dump-art DIR   write every picture of the game as PNG into DIR, then quit\n"
         "  --help           show this text\n";
}

}  // namespace underdig::sdl
