/*
 * Keeps sprites resampled to their drawn size as textures, whole ones in one map and parts of big
 * ones in another. A lookup that misses has Scale sample the page's pixels, and Scale also finds
 * out what can be drawn without blending. Every hit or new entry is stamped with the current frame
 * number. EndFrame uses those stamps to decide what to drop, so it must run once after each
 * frame's drawing.
 */
#include "platform/sdl/scaled_sprite_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine/sprite.h"
#include "platform/sdl/cache_eviction.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {

// The renderer must still be alive here, as destroying it frees its textures too.
ScaledSpriteCache::~ScaledSpriteCache() {
  for (auto& [key, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  for (auto& [key, e] : parts_)
    if (e.texture) SDL_DestroyTexture(e.texture);
}

const ScaledSpriteCache::Entry* ScaledSpriteCache::Get(const engine::Sprite& s, int w, int h, bool flipX,
                                                       bool flipY) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || s.w <= 0 || s.h <= 0) return nullptr;
  // The flips take one bit each, 0 to 3, so a mirrored sprite has an entry of its own.
  const Key key{s.texture, s.x, s.y, s.w, s.h, w, h, (flipX ? 1 : 0) | (flipY ? 2 : 0)};
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  bool opaque = false;
  std::vector<Band> bands;
  SDL_Texture* tex = Scale(s, w, h, flipX, flipY, 0, 0, w, h, opaque, bands, nullptr);
  // Nothing is stored for a failure, so the next call tries again.
  if (!tex) return nullptr;
  Entry& e = entries_[key];
  e = Entry{tex, opaque, frame_, static_cast<std::size_t>(w) * h * 4, std::move(bands)};
  bytes_ += e.bytes;
  return &e;
}

const ScaledSpriteCache::Entry* ScaledSpriteCache::GetPart(const engine::Sprite& s, int w, int h, bool flipX,
                                                           bool flipY, int px, int py, int pw, int ph) {
  // The part must lie wholly inside the w x h picture. kMaxSide is not applied here, as only pw x
  // ph pixels are held.
  if (pw <= 0 || ph <= 0 || px < 0 || py < 0 || px + pw > w || py + ph > h || s.w <= 0 || s.h <= 0)
    return nullptr;
  const PartKey key{Key{s.texture, s.x, s.y, s.w, s.h, w, h, (flipX ? 1 : 0) | (flipY ? 2 : 0)}, px, py, pw,
                    ph};
  auto it = parts_.find(key);
  if (it != parts_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  // A moving view shows a new part each frame: the texture of a part of the
  // same size that this frame did not use is filled again, not made anew.
  SDL_Texture* reuse = nullptr;
  for (auto p = parts_.begin(); p != parts_.end(); ++p) {
    const auto& [pk, pe] = *p;
    // Parts used this frame are left alone because the caller may still hold their Entry. The size
    // must match exactly, since Scale fills the texture without resizing it.
    if (pe.lastUsedFrame != frame_ && std::get<3>(pk) == pw && std::get<4>(pk) == ph) {
      reuse = pe.texture;
      // The entry and its bytes go before Scale runs, because Scale takes over the texture and
      // destroys it on failure; an entry left behind would point at a freed one.
      partBytes_ -= pe.bytes;
      parts_.erase(p);
      break;
    }
  }
  bool opaque = false;
  std::vector<Band> bands;
  SDL_Texture* tex = Scale(s, w, h, flipX, flipY, px, py, pw, ph, opaque, bands, reuse);
  if (!tex) return nullptr;
  Entry& e = parts_[key];
  e = Entry{tex, opaque, frame_, static_cast<std::size_t>(pw) * ph * 4, std::move(bands)};
  partBytes_ += e.bytes;
  return &e;
}

SDL_Texture* ScaledSpriteCache::Scale(const engine::Sprite& s, int w, int h, bool flipX, bool flipY, int px,
                                      int py, int pw, int ph, bool& opaque, std::vector<Band>& bands,
                                      SDL_Texture* reuse) {
  int pageW = 0, pageH = 0;
  const std::vector<std::uint32_t>* page = pages_.Pixels(s.texture, pageW, pageH);
  if (!page || s.x < 0 || s.y < 0 || s.x + s.w > pageW || s.y + s.h > pageH) {
    if (reuse) SDL_DestroyTexture(reuse);
    return nullptr;
  }
  bands.clear();
  opaque = true;
  // Judged over the whole sprite, even for a part: one pixel that is not opaque anywhere makes
  // every part of it blend.
  for (int y = s.y; opaque && y < s.y + s.h; ++y)
    for (int x = s.x; x < s.x + s.w; ++x)
      if (((*page)[static_cast<size_t>(y) * pageW + x] >> 24) != 0xff) {
        opaque = false;
        break;
      }

  SDL_Texture* tex =
      reuse ? reuse
            : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
  if (!tex) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  // Nearest neighbour: destination pixel centres sample the source texel
  // under them. Neighbouring rows often sample the same texel row: copied.
  std::vector<int> columns(pw);
  for (int x = 0; x < pw; ++x) {
    // With s.w = 4 and w = 10, pixel 2 samples (2 + 0.5) * 4 / 10 = 1.0, texel 1, and pixel 9
    // samples 3.8, texel 3. Adding px first makes a part starting at 5 sample texel 2, just as
    // pixel 5 of the whole does, so parts show no seams.
    const int sx = std::min(s.w - 1, static_cast<int>((px + x + 0.5) * s.w / w));
    columns[x] = s.x + (flipX ? s.w - 1 - sx : sx);
  }
  int lastRow = -1;
  for (int y = 0; y < ph; ++y) {
    const int sy0 = std::min(s.h - 1, static_cast<int>((py + y + 0.5) * s.h / h));
    const int sy = s.y + (flipY ? s.h - 1 - sy0 : sy0);
    auto* dst =
        reinterpret_cast<std::uint32_t*>(static_cast<Uint8*>(pixels) + static_cast<size_t>(y) * pitch);
    if (sy == lastRow) {
      // The row above is already written and lastRow starts at -1, so this never reads before the
      // first row.
      std::memcpy(dst, reinterpret_cast<const Uint8*>(dst) - pitch, static_cast<size_t>(pw) * 4);
      if (!opaque && !bands.empty()) ++bands.back().h;
      continue;
    }
    const std::uint32_t* src = page->data() + static_cast<size_t>(sy) * pageW;
    for (int x = 0; x < pw; ++x) dst[x] = src[columns[x]];
    lastRow = sy;
    if (opaque) continue;
    // The row's span that is not clear, and whether all of it is opaque.
    int x0 = 0, x1 = pw;
    while (x0 < pw && (dst[x0] >> 24) == 0) ++x0;
    while (x1 > x0 && (dst[x1 - 1] >> 24) == 0) --x1;
    // A wholly clear row ends with x0 = x1 = pw, a band of width 0. It is kept until the loop is
    // over so that repeated clear rows grow it and not the visible band above.
    bool solid = x1 > x0;
    for (int x = x0; solid && x < x1; ++x) solid = (dst[x] >> 24) == 0xff;
    // Only rows with the same span and the same solidity join, so each band is one rectangle drawn
    // in one way.
    if (!bands.empty() && bands.back().x == x0 && bands.back().w == x1 - x0 && bands.back().opaque == solid) {
      ++bands.back().h;
    } else {
      bands.push_back(Band{y, 1, x0, x1 - x0, solid});
    }
  }
  // Clear rows are left out; a picture with no clear margin and no opaque
  // span gains nothing from bands.
  std::erase_if(bands, [](const Band& b) { return b.w == 0; });
  if (bands.size() == 1 && !bands[0].opaque && bands[0].x == 0 && bands[0].w == pw && bands[0].y == 0 &&
      bands[0].h == ph)
    bands.clear();
  SDL_UnlockTexture(tex);
  // Set on every fill, since a reused texture still carries the mode of its last picture.
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  return tex;
}

// The counter moves on last: until then frame_ names the frame just drawn, which is how its own
// entries are told from idle ones. Parts are dropped by idleness alone, while whole pictures are
// also held to the entry and byte limits.
void ScaledSpriteCache::EndFrame() {
  cache_eviction::DropIdle(parts_, partBytes_, frame_, kIdleFrames);
  cache_eviction::DropIdle(entries_, bytes_, frame_, kIdleFrames);
  cache_eviction::DropToBounds(entries_, bytes_, frame_, kMaxEntries, kMaxBytes);
  ++frame_;
}

}  // namespace underdig::sdl
