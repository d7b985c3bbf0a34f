#include "platform/sdl/scaled_sprite_cache.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/engine/sprite.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {

ScaledSpriteCache::~ScaledSpriteCache() {
  for (auto& [key, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

const ScaledSpriteCache::Entry* ScaledSpriteCache::Get(const engine::Sprite& s, int w, int h, bool flipX, bool flipY) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || s.w <= 0 || s.h <= 0) return nullptr;
  const Key key{s.texture, s.x, s.y, s.w, s.h, w, h, (flipX ? 1 : 0) | (flipY ? 2 : 0)};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  int pw = 0, ph = 0;
  const std::vector<std::uint32_t>* page = pages_.Pixels(s.texture, pw, ph);
  if (!page || s.x < 0 || s.y < 0 || s.x + s.w > pw || s.y + s.h > ph) return nullptr;

  // Nearest neighbour: destination pixel centres sample the source texel under them.
  std::vector<std::uint32_t> out(static_cast<size_t>(w) * h);
  std::vector<int> columns(w);
  for (int x = 0; x < w; ++x) {
    const int sx = std::min(s.w - 1, static_cast<int>((x + 0.5) * s.w / w));
    columns[x] = s.x + (flipX ? s.w - 1 - sx : sx);
  }
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const int sy0 = std::min(s.h - 1, static_cast<int>((y + 0.5) * s.h / h));
    const int sy = s.y + (flipY ? s.h - 1 - sy0 : sy0);
    const std::uint32_t* src = page->data() + static_cast<size_t>(sy) * pw;
    std::uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      dst[x] = src[columns[x]];
      opaque = opaque && (dst[x] >> 24) == 0xff;
    }
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!tex) return nullptr;
  if (SDL_UpdateTexture(tex, nullptr, out.data(), w * 4) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

  if (entries_.size() >= kMaxEntries) {
    auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a.second.lastUsedFrame < b.second.lastUsedFrame;
    });
    SDL_DestroyTexture(oldest->second.texture);
    entries_.erase(oldest);
  }
  Entry& e = entries_[key];
  e = Entry{tex, opaque, frame_};
  return &e;
}

void ScaledSpriteCache::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsedFrame >= kIdleFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  ++frame_;
}

}  // namespace underdig::sdl
