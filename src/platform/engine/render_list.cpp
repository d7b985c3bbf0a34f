/*
 * Turns a scene into a flat list of draw commands in painting order: world sprites first, then the
 * user interface, then the focus frame. The world part walks the object tree, composing positions
 * and scales on the way down, drops what is off screen, and sorts small keys that point at the
 * commands instead of the commands themselves. The user interface keeps the order in which WalkUi
 * visits its nodes. Without a usable camera the world is left out, but the interface is still
 * collected.
 */
#include "platform/engine/render_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_renderer.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_focus.h"
#include "platform/engine/ui_walk.h"

namespace underdig::engine {

namespace {
// How a button shows that it cannot be pressed, or is held down.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};

using WorldItem = RenderList::SortKey;

struct Eye {
  float x, y;    ///< camera position, world units
  float k;       ///< screen pixels per world unit
  float w, h;    ///< screen pixels
  float cx, cy;  ///< screen pixel the camera position maps to
};

// Adds the sprites of o and then those of its subtree. An inactive or dying object returns before
// the recursion, so its children vanish with it.
void CollectWorld(const SceneObject& o, Vec3 parentPos, Vec2 parentScale, const Eye& eye,
                  std::vector<WorldItem>& items, std::vector<DrawCommand>& cmds) {
  if (!o.ActiveSelf() || o.IsDestroyPending()) return;
  // The parent's scale stretches the offset in x and y, while z is only added up: it serves for
  // sorting and has no scale.
  const Vec3 pos{parentPos.x + parentScale.x * o.localPosition.x,
                 parentPos.y + parentScale.y * o.localPosition.y, parentPos.z + o.localPosition.z};
  const Vec2 scale{parentScale.x * o.localScale.x, parentScale.y * o.localScale.y};
  const std::size_t count = o.Has(SceneObject::kSprite) ? o.Components().size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(o.KindsOf(i) & SceneObject::kSprite)) continue;
    const auto* sr = static_cast<const SpriteRenderer*>(o.Components()[i].get());
    if (!sr->enabled || !sr->sprite || sr->sprite->pixelsPerUnit <= 0) continue;
    const Sprite& sp = *sr->sprite;
    // Sizes use the absolute scale, as a mirrored object still needs a positive width: 32 pixels
    // at 16 per unit and scale -2 are 4 units wide. The sign is applied through the pivot and the
    // flips.
    const float ww = sp.w / sp.pixelsPerUnit * std::fabs(scale.x);
    const float wh = sp.h / sp.pixelsPerUnit * std::fabs(scale.y);
    // A mirrored object mirrors its pivot too.
    const float px = scale.x < 0 ? 1 - sp.pivotX : sp.pivotX;
    const float py = scale.y < 0 ? 1 - sp.pivotY : sp.pivotY;
    const float left = pos.x - px * ww;
    const float top = pos.y + (1 - py) * wh;
    // World y points up and screen y down, hence the minus: with the camera at y 0, 32 pixels per
    // unit and a centre at 300, a top edge at 2 lands on 300 - 64 = 236.
    const Rect dst{eye.cx + (left - eye.x) * eye.k, eye.cy - (top - eye.y) * eye.k, ww * eye.k, wh * eye.k};
    // A rectangle that only touches the screen edge covers no pixel and is dropped too.
    if (dst.x >= eye.w || dst.y >= eye.h || dst.x + dst.w <= 0 || dst.y + dst.h <= 0) continue;
    // The index is taken before the command is appended, so it names the command added just below.
    // Swapping the two steps would shift every key by one.
    items.push_back({sr->Layer(), sr->sortingOrder, pos.z, static_cast<std::uint32_t>(cmds.size())});
    DrawCommand& cmd = cmds.emplace_back();
    cmd.kind = DrawCommand::Kind::Sprite;
    cmd.dst = dst;
    cmd.sprite = sr->sprite;
    cmd.color = sr->color;
    // The renderer's flip and a negative scale cancel each other out when both are set.
    cmd.flipX = sr->flipX != (scale.x < 0);
    cmd.flipY = sr->flipY != (scale.y < 0);
    cmd.source = sr;
  }
  for (const SceneObject* child : o.Children()) CollectWorld(*child, pos, scale, eye, items, cmds);
}

// The image goes in before the text, so an object holding both shows its text on top of its
// picture.
void CollectUi(const UiNode& n, std::vector<DrawCommand>& out) {
  if (!n.hasRect) return;
  const SceneObject& o = *n.object;
  if (const auto* img = o.FirstOfKind<const UiImage>(SceneObject::kUiImage); img && img->enabled) {
    DrawCommand cmd;
    cmd.kind = img->sprite ? DrawCommand::Kind::Sprite : DrawCommand::Kind::Fill;
    cmd.sprite = img->sprite;
    cmd.dst = n.screen;
    cmd.color = img->color;
    if (img->sprite && img->border > 0) {
      cmd.border = img->border;
      // The frame grows in whole steps with the layout, never below one pixel per art pixel.
      const float fit = std::min(n.scale.x, n.scale.y) * img->framePixel;
      // A set pixelScale wins over the fitted one. The small addition keeps rounding errors from
      // costing a whole step: a fit of 2.9995 gives 3, not 2.
      cmd.borderScale =
          img->pixelScale > 0 ? img->pixelScale : std::max(1, static_cast<int>(std::floor(fit + 1e-3f)));
    }
    // The button only tints the image of its own object; text on it keeps its colour. Being
    // disabled takes precedence over being pressed, and halves the alpha.
    if (const auto* btn = o.FirstOfKind<const UiButton>(SceneObject::kUiButton); btn && btn->enabled) {
      if (!btn->interactable)
        cmd.color = cmd.color * kDisabledTint;
      else if (btn->IsPressed())
        cmd.color = cmd.color * kPressedTint;
    }
    cmd.ui = true;
    cmd.source = img;
    if (cmd.color.a > 0) out.push_back(std::move(cmd));
  }
  if (const auto* txt = o.FirstOfKind<const UiText>(SceneObject::kUiText);
      txt && txt->enabled && !txt->text.empty()) {
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Text;
    cmd.dst = n.screen;
    cmd.color = txt->color;
    cmd.text = txt->text;
    cmd.fontSize = txt->fontSize * n.scale.y;
    cmd.align = static_cast<int>(txt->align);
    cmd.outline = txt->outline;
    cmd.bold = txt->bold;
    cmd.ui = true;
    cmd.source = txt;
    // A size or alpha of zero would show nothing, so no command is made.
    if (cmd.fontSize > 0 && cmd.color.a > 0) out.push_back(std::move(cmd));
  }
}
}  // namespace

void RenderList::Build(const Scene& scene, int width, int height) {
  screenWidth = width;
  screenHeight = height;
  commands.clear();
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);

  const Camera* cam = Camera::main;
  // When any of these tests fails, clearColor keeps its earlier value and no world sprites are
  // added.
  if (cam && cam->enabled && cam->gameObject && cam->gameObject->ActiveInHierarchy() &&
      cam->orthographicSize > 0) {
    clearColor = cam->background;
    const Vec3 p = cam->gameObject->WorldPosition();
    Eye eye{p.x, p.y, cam->PixelsPerUnit(w, h), w, h, w / 2, h / 2};
    if (cam->artPixelsPerUnit > 0 && eye.k > 0) {
      // On a pixel-exact camera every picture edge must fall on a screen
      // pixel edge: the view centre on the pixel grid.
      eye.x = std::round(eye.x * eye.k) / eye.k;
      // At 32 pixels per unit an eye at 1.01 becomes round(32.32) / 32 = 1. Only the drawn view
      // moves; the camera's object stays where it is.
      eye.y = std::round(eye.y * eye.k) / eye.k;
      // An odd width such as 801 would put the centre at 400.5 and every edge on a half pixel; 400
      // avoids that.
      eye.cx = std::floor(w / 2);
      eye.cy = std::floor(h / 2);
    }
    // Both buffers are members so that their storage is reused from frame to frame.
    std::vector<WorldItem>& items = keys_;
    std::vector<DrawCommand>& world = world_;
    items.clear();
    world.clear();
    for (const SceneObject* root : scene.Roots()) CollectWorld(*root, {}, {1, 1}, eye, items, world);
    // std::sort is not stable, so the index decides ties. Equal sprites then keep the order of the
    // walk, parents before children, and do not flicker between frames.
    std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.z != b.z) return a.z > b.z;  // farther from the camera first
      return a.index < b.index;
    });
    commands.reserve(items.size());
    // Each index occurs in one key only, so its command can be moved out. What is left in world is
    // cleared by the next build.
    for (const WorldItem& item : items) commands.push_back(std::move(world[item.index]));
  }
  const UiButton* focused = UiFocus::Visible() ? UiFocus::Focused() : nullptr;
  const SceneObject* focusObject = focused ? focused->gameObject : nullptr;
  UiNode focusNode;
  // The focused button's node is only remembered here, because drawing its frame at once would let
  // later nodes cover it.
  WalkUi(scene, w, h, [&](const UiNode& n) {
    CollectUi(n, commands);
    if (n.object == focusObject && n.ownRect) focusNode = n;
  });
  if (focusNode.object && UiFocus::frameSprite) {
    // Over everything, a little outside the button, in the frame's whole pixels.
    const float fit = std::min(focusNode.scale.x, focusNode.scale.y) * UiFocus::framePixel;
    const int px = std::max(1, static_cast<int>(std::floor(fit + 1e-3f)));
    const float out = static_cast<float>(px);
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Sprite;
    cmd.sprite = UiFocus::frameSprite;
    // With px 3, a 100 by 40 button at (50, 20) gets a 106 by 46 frame at (47, 17).
    cmd.dst = {focusNode.screen.x - out, focusNode.screen.y - out, focusNode.screen.w + 2 * out,
               focusNode.screen.h + 2 * out};
    cmd.border = UiFocus::frameBorder;
    cmd.borderScale = px;
    cmd.ui = true;
    // No component stands behind the frame, so the address of the static field marks its source.
    cmd.source = &UiFocus::frameSprite;
    commands.push_back(std::move(cmd));
  }
}

}  // namespace underdig::engine
