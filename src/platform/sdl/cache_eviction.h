#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace underdig::sdl {

// The eviction the texture caches share. Entries is a map to entries with a
// texture, its bytes and the frame it was last used in; bytes is the total
// the cache keeps beside it. What a frame used is spared for the pixel bound
// alone: a screen that needs more than the bound would otherwise make its
// pictures again every frame.
namespace cache_eviction {

template <class Entries>
void Drop(Entries& entries, typename Entries::iterator it, std::size_t& bytes) {
  SDL_DestroyTexture(it->second.texture);
  bytes -= it->second.bytes;
  entries.erase(it);
}

// Drops what went unused for idleFrames frames.
template <class Entries>
void DropIdle(Entries& entries, std::size_t& bytes, std::uint64_t frame, std::uint64_t idleFrames) {
  for (auto it = entries.begin(); it != entries.end();) {
    auto next = std::next(it);
    if (frame - it->second.lastUsedFrame >= idleFrames) Drop(entries, it, bytes);
    it = next;
  }
}

// Drops the least recently used entry (the first in the map's order among
// equals); false when there is none, or when sparingThisFrame and it was
// used in frame.
template <class Entries>
bool DropOldest(Entries& entries, std::size_t& bytes, std::uint64_t frame, bool sparingThisFrame) {
  auto oldest = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second.lastUsedFrame < b.second.lastUsedFrame;
  });
  if (oldest == entries.end() || (sparingThisFrame && oldest->second.lastUsedFrame == frame)) return false;
  Drop(entries, oldest, bytes);
  return true;
}

// Drops the least recently used until the count and the bytes are within
// their bounds; for the bytes alone, what frame used stays.
template <class Entries>
void DropToBounds(Entries& entries, std::size_t& bytes, std::uint64_t frame, std::size_t maxEntries,
                  std::size_t maxBytes) {
  while (entries.size() > maxEntries || bytes > maxBytes)
    if (!DropOldest(entries, bytes, frame, entries.size() <= maxEntries)) break;
}

}  // namespace cache_eviction
}  // namespace underdig::sdl
