#include "scenes/art_robot.h"

#include "scenes/art_draw.h"

namespace underdig::art {

// One frame of the robot facing right, 16 x 16, wheels resting on row 13.
Image Robot(int frame, bool digging) {
  Image img(16, 16);
  const Px body = kRobot, bodyLit = Shade(kRobot, 1.35f), bodyDark = Shade(kRobot, 0.7f);
  const int bob = digging ? (frame % 2) : 0;  // the drill shakes the body
  // Chassis and cab.
  FillRect(img, 1, 6 + bob, 10, 5, body);
  FillRect(img, 4, 3 + bob, 6, 3, body);
  HLine(img, 4, 9, 3 + bob, bodyLit);
  HLine(img, 1, 10, 6 + bob, bodyLit);
  HLine(img, 1, 10, 10 + bob, bodyDark);
  // Window.
  FillRect(img, 6, 4 + bob, 3, 2, kGlass);
  Set(img, 6, 4 + bob, Shade(kGlass, 1.6f));
  // Hazard stripe.
  for (int x = 1; x < 11; ++x)
    if ((x + frame * (digging ? 1 : 0)) % 3 == 0) Set(img, x, 8 + bob, Rgb(40, 36, 30));
  // Track with rounded ends round three wheels; the treads and hub marks move with the frame.
  const Px rubber = Rgb(46, 46, 52), tread = Rgb(84, 84, 94);
  FillRect(img, 1, 11, 10, 3, rubber);
  Set(img, 0, 12, rubber);
  Set(img, 11, 12, rubber);
  for (int x = 1; x <= 10; ++x) {
    if ((x + frame) % 2 == 0) Set(img, x, 11, tread);
    if ((x - frame + 8) % 2 == 0) Set(img, x, 13, tread);
  }
  for (int w = 0; w < 3; ++w) {
    const int cx = 2 + w * 3;
    Set(img, cx, 12, Rgb(160, 160, 172));
    Set(img, cx + 1, 12, Rgb(116, 116, 128));
    Set(img, cx + (frame % 2), 12, Rgb(220, 220, 230));
  }
  // Exhaust stack at the back; a puff of smoke rises from it while moving.
  VLine(img, 2, 3 + bob, 5 + bob, Rgb(70, 70, 78));
  Set(img, 2, 3 + bob, Rgb(120, 120, 130));
  if (!digging) Set(img, 2 + (frame % 2), 1 - (frame / 2) % 2, Rgb(200, 200, 210, 180));
  // Head lamp on the cab.
  Set(img, 5, 2 + bob, Rgb(255, 236, 120));
  // Drill cone pointing right; its thread runs along as it spins.
  const Px steel = Rgb(176, 184, 196), steelDark = Rgb(100, 108, 120);
  for (int x = 11; x <= 15; ++x) {
    const int half = (15 - x + 1) / 2 + (x == 11 ? 1 : 0);
    for (int y = 8 - half; y <= 8 + half; ++y) {
      const bool thread = ((x + y + frame * (digging ? 2 : 1)) % 3) == 0;
      Set(img, x, y + bob, thread ? steelDark : steel);
    }
  }
  Set(img, 11, 6 + bob, Rgb(220, 228, 236));
  Outline(img, kInk);
  if (digging) {
    // Flying dirt around the tip.
    const Px dirt = Rgb(150, 104, 60);
    const int bits[4][3][2] = {{{14, 4}, {13, 12}, {15, 2}},
                               {{15, 5}, {12, 13}, {14, 2}},
                               {{13, 3}, {15, 12}, {12, 1}},
                               {{15, 4}, {14, 13}, {13, 2}}};
    for (auto& b : bits[frame % 4])
      if (!A(img.At(b[0], b[1]))) Set(img, b[0], b[1], dirt);
  }
  return img;
}

}  // namespace underdig::art
