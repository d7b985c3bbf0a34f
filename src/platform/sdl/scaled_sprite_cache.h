#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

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
  static constexpr int kMaxSide = 2048;  ///< pixels; bigger pictures are kept in parts (GetPart)

  ScaledSpriteCache(SDL_Renderer* renderer, const TextureSet& pages) : renderer_(renderer), pages_(pages) {}
  ~ScaledSpriteCache();
  ScaledSpriteCache(const ScaledSpriteCache&) = delete;
  ScaledSpriteCache& operator=(const ScaledSpriteCache&) = delete;

  // Rows of a picture that show alike: the span of them that is not clear,
  // and whether that span is opaque. Clear rows have none. Drawn band by
  // band, the clear margins cost nothing and the opaque spans are copied.
  struct Band {
    int y = 0, h = 0;  ///< rows, in the scaled picture
    int x = 0, w = 0;  ///< the span of the rows that is not clear
    bool opaque = false;
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    bool opaque = false;  ///< every pixel fully opaque: may be copied without blending
    std::uint64_t lastUsedFrame = 0;
    std::size_t bytes = 0;    ///< of its pixels
    std::vector<Band> bands;  ///< for pictures with clear or opaque stretches; empty: draw whole
  };

  // The sprite at exactly w x h pixels; nullptr when it cannot be made.
  // Valid until EndFrame.
  const Entry* Get(const engine::Sprite& sprite, int w, int h, bool flipX, bool flipY);
  // Only the part (px, py, pw, ph) of the sprite scaled to w x h, in that
  // picture's pixels: for pictures too big to hold whole (the sky), of
  // which a frame shows a window's worth. The same pixels as that part of
  // the whole. A few parts are kept, so a still view scales nothing again.
  const Entry* GetPart(const engine::Sprite& sprite, int w, int h, bool flipX, bool flipY, int px, int py,
                       int pw, int ph);
  void EndFrame();
  std::size_t Size() const { return entries_.size(); }
  std::size_t Bytes() const { return bytes_ + partBytes_; }

 private:
  using Key = std::tuple<int, int, int, int, int, int, int, int>;  // page, x, y, w, h, dst w, dst h, flips
  using PartKey = std::tuple<Key, int, int, int, int>;             // and the part's rectangle

  // Scales the part of the sprite into a new texture (or into reuse, when
  // it has the part's size); nullptr when it cannot be made.
  SDL_Texture* Scale(const engine::Sprite& s, int w, int h, bool flipX, bool flipY, int px, int py, int pw,
                     int ph, bool& opaque, std::vector<Band>& bands, SDL_Texture* reuse);

  SDL_Renderer* renderer_;
  const TextureSet& pages_;
  std::map<Key, Entry> entries_;
  std::map<PartKey, Entry> parts_;  ///< few: one or two big pictures a frame
  std::uint64_t frame_ = 1;
  std::size_t bytes_ = 0;      ///< of the whole pictures, bounded by kMaxBytes
  std::size_t partBytes_ = 0;  ///< of the parts: at most a few frames' worth
};

}  // namespace underdig::sdl
