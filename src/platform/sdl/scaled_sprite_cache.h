#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace underdig::engine {
struct Sprite;
}

namespace underdig::sdl {

class TextureSet;

// Sprites scaled (and mirrored) ahead to the pixel size they are drawn at.
// SDL's software renderer blends a scaled copy pixel by pixel through a slow
// generic path, while an unscaled copy takes its fast blitters, and a fully
// opaque picture is a plain copy. Cells are all drawn at one size, so a few
// textures serve a whole screen of them. Entries unused for a few frames go,
// so a zooming camera does not pile up sizes.
class ScaledSpriteCache {
 public:
  // A zooming camera leaves every size behind after a frame; a steady view
  // uses all of its sizes every frame.
  static constexpr std::uint64_t kIdleFrames = 4;
  static constexpr std::size_t kMaxEntries = 2048;  ///< checked at the end of each frame
  // Pixels held, checked at the end of each frame (at 4K a cell is 186 KB);
  // only pictures the frame did not use are dropped for it.
  static constexpr std::size_t kMaxBytes = std::size_t{32} << 20;
  static constexpr int kMaxSide = 2048;  ///< pixels; bigger copies are drawn scaled instead

  ScaledSpriteCache(SDL_Renderer* renderer, const TextureSet& pages) : renderer_(renderer), pages_(pages) {}
  ~ScaledSpriteCache();
  ScaledSpriteCache(const ScaledSpriteCache&) = delete;
  ScaledSpriteCache& operator=(const ScaledSpriteCache&) = delete;

  struct Entry {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  ///< every pixel fully opaque: may be copied without blending
    std::uint64_t lastUsedFrame = 0;
    std::size_t bytes = 0;  ///< of its pixels
  };

  // The sprite at exactly w x h pixels; nullptr when it cannot be made.
  // Valid until EndFrame.
  const Entry* Get(const engine::Sprite& sprite, int w, int h, bool flipX, bool flipY);
  void EndFrame();
  std::size_t Size() const { return entries_.size(); }
  std::size_t Bytes() const { return bytes_; }

 private:
  using Key = std::tuple<int, int, int, int, int, int, int, int>;  // page, x, y, w, h, dst w, dst h, flips

  SDL_Renderer* renderer_;
  const TextureSet& pages_;
  std::map<Key, Entry> entries_;
  std::uint64_t frame_ = 1;
  std::size_t bytes_ = 0;
};

}  // namespace underdig::sdl
