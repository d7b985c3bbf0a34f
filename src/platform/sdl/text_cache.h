#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace underdig::sdl {

// Rendered texts as textures, keyed by (text, pixel size, colour, alignment).
// Rasterising a text costs far more than drawing it, and most texts stay the
// same for many frames, so a frame mostly only copies textures. Entries not
// used for a while are dropped, so texts that change every frame (a
// countdown) do not pile up.
class TextCache {
 public:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    std::uint64_t lastUsedFrame = 0;
  };

  // How many frames an unused entry is kept.
  static constexpr std::uint64_t kIdleFrames = 90;
  // Hard bound on entries; the least recently used go first beyond it.
  static constexpr std::size_t kMaxEntries = 2048;

  TextCache(SDL_Renderer* renderer, std::string fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False when the font could not be opened; Get then gives nullptr.
  bool HasFont();
  // The texture of text at pixelSize in colour 0xRRGGBBAA; align -1 left,
  // 0 centre, 1 right (for lines after a line break). Nullptr for an empty
  // text or when nothing can be rendered.
  const Entry* Get(std::string_view text, int pixelSize, std::uint32_t rgba, int align = 0);
  // Called once per frame after drawing: drops idle entries.
  void EndFrame();

  std::size_t Size() const { return entries_.size(); }
  std::uint64_t Renders() const { return renders_; }  ///< texts rasterised so far

 private:
  using Key = std::tuple<std::string, int, std::uint32_t, int>;
  TTF_Font* FontOf(int pixelSize);
  void EvictOldest();

  SDL_Renderer* renderer_;
  std::string fontPath_;
  bool ttfStarted_ = false;
  bool fontFailed_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry, std::less<>> entries_;
  std::uint64_t frame_ = 1;
  std::uint64_t renders_ = 0;
};

}  // namespace underdig::sdl
