// Build tool: writes the game's desktop icons in the hicolor layout, from the
// same pictures the game draws, so the icon never drifts from the art.
//   underdig_icons DIR NAME
//   underdig_icons --web DIR   (icon-32.png, icon-192.png, icon-512.png for the web app)
#include <cstdio>
#include <string>

#include "platform/png_writer.h"
#include "scenes/app_icon.h"
#include "scenes/art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: underdig_icons DIR NAME | underdig_icons --web DIR\n", stderr);
    return 2;
  }
  const underdig::Art& art = underdig::Art::Shared();
  if (std::string(argv[1]) == "--web") {
    bool ok = true;
    for (int size : {32, 192, 512})
      ok = underdig::PngWriter::Write(underdig::AppIcon::Make(art, size),
                                      std::string(argv[2]) + "/icon-" + std::to_string(size) + ".png") &&
           ok;
    return ok ? 0 : 1;
  }
  return underdig::AppIcon::WriteHicolor(art, argv[1], argv[2]) ? 0 : 1;
}
