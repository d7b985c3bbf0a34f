// Build tool: writes the game's desktop icons in the hicolor layout, from the
// same pictures the game draws, so the icon never drifts from the art.
//   underdig_icons DIR NAME
#include <cstdio>

#include "scenes/app_icon.h"
#include "scenes/art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: underdig_icons DIR NAME\n", stderr);
    return 2;
  }
  return underdig::AppIcon::WriteHicolor(underdig::Art::Shared(), argv[1], argv[2]) ? 0 : 1;
}
