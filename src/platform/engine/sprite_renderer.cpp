/*
 * Turns sorting layer names into indexes for drawing order and remembers the last lookup per
 * renderer.
 */
#include "platform/engine/sprite_renderer.h"

#include <set>
#include <string>

#include "platform/log.h"

namespace underdig::engine {

int SpriteRenderer::LayerIndex(std::string_view layerName) {
  int i = 0;
  for (const char* layer : kLayers) {
    if (layerName == layer) return i;
    ++i;
  }
  static std::set<std::string, std::less<>> warned;
  // insert reports true only for a new name, which limits the warning to once per name.
  if (warned.insert(std::string(layerName)).second)
    Log::Warning("SpriteRenderer:LayerIndex : unknown sorting layer " + std::string(layerName) +
                 ", drawn as Default");
  return 0;
}

int SpriteRenderer::Layer() const {
  // Comparing names catches direct writes to the public field.
  if (cachedLayer_ < 0 || cachedName_ != sortingLayerName) {
    cachedName_ = sortingLayerName;
    cachedLayer_ = LayerIndex(sortingLayerName);
  }
  return cachedLayer_;
}

}  // namespace underdig::engine
