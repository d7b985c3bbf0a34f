#pragma once
#include <string>
#include <string_view>

#include "platform/engine/color.h"
#include "platform/engine/component.h"

namespace underdig::engine {

struct Sprite;

// Shows one picture at its object's world position (the sprite's pivot sits
// there), one world unit per sprite.w / pixelsPerUnit, scaled by the world
// scale. Drawn back to front by sorting layer, then order in layer, then
// larger z first, then creation order.
class SpriteRenderer : public Component {
 public:
  unsigned Kinds() const override { return kSprite; }

  // Back to front. "Default" sorts first; an unknown name is warned about
  // once and sorts as "Default".
  static constexpr const char* kLayers[] = {"Default",  "Sky",    "Surface", "CellBg",  "CellEnv",
                                            "CellTube", "CellFr", "Robot",   "Effects", "Selection"};
  static int LayerIndex(std::string_view layerName);

  const Sprite* sprite = nullptr;  ///< nothing is drawn while null
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;  ///< within the layer, higher is nearer
  Color color;           ///< tint multiplied into the pixels
  bool flipX = false;
  bool flipY = false;

  int Layer() const;  ///< index of sortingLayerName in kLayers

 private:
  mutable std::string cachedName_;
  mutable int cachedLayer_ = -1;
};

}  // namespace underdig::engine
