#include "platform/sdl/scaled_sprite_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine/sprite.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {

ScaledSpriteCache::~ScaledSpriteCache() {
  for (auto& [key, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

const ScaledSpriteCache::Entry* ScaledSpriteCache::Get(const engine::Sprite& s, int w, int h, bool flipX,
                                                       bool flipY) {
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

  bool opaque = true;
  for (int y = s.y; opaque && y < s.y + s.h; ++y)
    for (int x = s.x; x < s.x + s.w; ++x)
      if (((*page)[static_cast<size_t>(y) * pw + x] >> 24) != 0xff) {
        opaque = false;
        break;
      }

  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!tex) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  // Nearest neighbour: destination pixel centres sample the source texel
  // under them. Neighbouring rows often sample the same texel row: copied.
  std::vector<int> columns(w);
  for (int x = 0; x < w; ++x) {
    const int sx = std::min(s.w - 1, static_cast<int>((x + 0.5) * s.w / w));
    columns[x] = s.x + (flipX ? s.w - 1 - sx : sx);
  }
  int lastRow = -1;
  for (int y = 0; y < h; ++y) {
    const int sy0 = std::min(s.h - 1, static_cast<int>((y + 0.5) * s.h / h));
    const int sy = s.y + (flipY ? s.h - 1 - sy0 : sy0);
    auto* dst =
        reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(pixels) + static_cast<size_t>(y) * pitch);
    if (sy == lastRow) {
      std::memcpy(dst, reinterpret_cast<const Uint8*>(dst) - pitch, static_cast<size_t>(w) * 4);
      continue;
    }
    const std::uint32_t* src = page->data() + static_cast<size_t>(sy) * pw;
    for (int x = 0; x < w; ++x) dst[x] = src[columns[x]];
    lastRow = sy;
  }
  SDL_UnlockTexture(tex);
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

  Entry& e = entries_[key];
  e = Entry{tex, opaque, frame_, static_cast<std::size_t>(w) * h * 4};
  bytes_ += e.bytes;
  return &e;
}

void ScaledSpriteCache::EndFrame() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsedFrame >= kIdleFrames) {
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
    // More in use than the bounds: the least recently used go.
    std::vector<std::pair<std::uint64_t, Key>> byAge;
    byAge.reserve(entries_.size());
    for (const auto& [key, e] : entries_) byAge.emplace_back(e.lastUsedFrame, key);
    std::sort(byAge.begin(), byAge.end());
    for (size_t i = 0; i < byAge.size() && (entries_.size() > kMaxEntries || bytes_ > kMaxBytes); ++i) {
      // What this frame drew stays within the count: a screen that needs
      // more pixels than the bound must not scale them all again each frame.
      if (byAge[i].first == frame_ && entries_.size() <= kMaxEntries) break;
      auto it = entries_.find(byAge[i].second);
      SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      entries_.erase(it);
    }
  }
  ++frame_;
}

}  // namespace underdig::sdl
