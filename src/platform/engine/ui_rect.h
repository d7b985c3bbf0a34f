#pragma once

#include "platform/engine/component.h"
#include "platform/engine/rect.h"
#include "platform/engine/vec2.h"

namespace underdig::engine {

// Where the reference screen lands on a real one, for one anchor:
// screen = offset + reference * scale, both y up from the lower left corner.
struct UiFrame {
  float scale = 1;  ///< screen pixels per reference pixel
  Vec2 offset;      ///< screen pixels of the reference origin

  Vec2 ToScreen(Vec2 ref) const { return {offset.x + ref.x * scale, offset.y + ref.y * scale}; }
  Vec2 ToReference(Vec2 screen) const {
    return {(screen.x - offset.x) / scale, (screen.y - offset.y) / scale};
  }
};

// A rectangle of the user interface, placed by its centre.
//
// The layout is made for a reference screen of kRefWidth x kRefHeight
// (1280 x 720) pixels. The layout scale is
//     s = min(screenHeight / 720, screenWidth / 800),
// the window height in landscape, and in portrait (or anything narrower than
// 800 x 720) the width, so a centred panel up to 800 reference pixels wide
// still fits. A root rectangle (one without a UiRect ancestor) glues the
// reference screen to the real one at its `anchor` (0..1 across, 0..1 up): a
// reference point (rx, ry) of it and of everything below it lands on
//     x = anchor.x * W + (rx - anchor.x * 1280) * s
//     y = anchor.y * H + (ry - anchor.y * 720) * s
// (y up from the lower left corner, as Input's pointer). The default anchor
// (0.5, 0.5) centres the reference screen: at 1920x1080 s = 1.5 and it fills
// the window; at 2560x1080 it sits 320 pixels in from each side. A top-right
// HUD label uses anchor (1, 1) with a centre near (1220, 680), and stays 60
// reference pixels from that corner on any window.
//
// `center` is measured from the centre of the nearest ancestor that has a
// UiRect, or from the reference screen's lower left corner when none has:
// moving a panel moves everything on it. Sizes and offsets below an object
// are multiplied by the scale of the objects above (and the object's own
// localScale, absolute value), so a button can pulse. The object's
// localPosition plays no part in the UI. Every placement (drawing, pointer
// tests, the functions below) goes through Frame().
class UiRect : public Component {
 public:
  unsigned Kinds() const override { return kUiRect; }

  static constexpr float kRefWidth = 1280;
  static constexpr float kRefHeight = 720;
  // The widest centred panel that still fits a narrow window, reference pixels.
  static constexpr float kFitWidth = 800;
  static constexpr Vec2 kRefCenter{kRefWidth / 2, kRefHeight / 2};

  Vec2 center;              ///< reference pixels, y up, from the parent's centre
  Vec2 size;                ///< reference pixels
  Vec2 anchor{0.5f, 0.5f};  ///< root rectangles only: the screen point the reference screen is glued to
  // A root layer that covers the whole window and slides as one (a HUD or a
  // button bar): its own size is the window's, and each rectangle directly
  // below it is placed like a root with its own anchor, moved by as far as
  // the layer has moved from its rest at the reference centre (640, 360).
  bool stretch = false;
  // A root panel (a menu or a dialog) that grows with a user scale above 1,
  // as far as it fits kGrowBox: clear of the bars along the window's edges.
  bool grows = false;

  // The player's UI scale on top of the automatic fit: below 1 the whole
  // layout shrinks by it; above 1 the panels that grow do.
  static float userScale;
  static constexpr Vec2 kGrowBox{760, 500};
  // This root's extra scale from userScale (1 when it does not grow).
  float GrowFactor() const;

  // Where the rectangle is on the screen, pixels with y up from the lower left.
  Rect ScreenRectYUp() const;
  Rect ScreenRectYUp(float screenWidth, float screenHeight) const;
  // Same in top-left pixels (y down), as the hosts draw.
  Rect ScreenRect() const;
  Rect ScreenRect(float screenWidth, float screenHeight) const;
  // Centre on the screen in pixels, y up; Set moves `center` to match.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 screenPixels);
  // Screen pixels per reference pixel of this rectangle's contents (layout
  // scale times the object scales above and on it; x and y apart).
  Vec2 ContentScale() const;
  Vec2 ContentScale(float screenWidth, float screenHeight) const;

  static float Scale();  ///< layout scale for Input's screen
  static float Scale(float screenWidth, float screenHeight);
  // The placement of a root rectangle's tree with this anchor.
  static UiFrame Frame(Vec2 anchor, float screenWidth, float screenHeight);
};

}  // namespace underdig::engine
