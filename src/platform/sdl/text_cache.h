#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace underdig::sdl {

// Rendered texts as textures, keyed by (text, pixel size, colour, alignment).
// Rasterising a text costs far more than drawing it, and most texts stay the
// same for many frames, so a frame mostly only copies textures. Entries not
// used for a while are dropped, so texts that change every frame (a
// countdown) do not pile up.
//
// A pixel font (one with a design size) is drawn unsmoothed, at the largest
// whole multiple of its design size not above the size asked for (at least
// the design size), so every dot of its grid is a square of whole pixels:
// text sizes step 16, 32, 48... for a 16 px font. A smooth font is drawn
// antialiased at the size asked for.
class TextCache {
 public:
  struct Font {
    std::string path;
    int designSize = 0;  ///< pixels of a pixel font's grid; 0 for a smooth font
  };
  // The build's UI font (the pixel font UNDERDIG_FONT_PATH), then the smooth
  // fallback UNDERDIG_FALLBACK_FONT_PATH for a machine without it.
  static std::vector<Font> GameFonts();

  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0;   ///< pixels
    int height = 0;  ///< pixels
    std::uint64_t lastUsedFrame = 0;
    std::size_t bytes = 0;  ///< of its pixels
  };

  // How many frames an unused entry is kept.
  static constexpr std::uint64_t kIdleFrames = 90;
  // Hard bound on entries; the least recently used go first beyond it.
  static constexpr std::size_t kMaxEntries = 2048;
  // Bound on the pixels held, the same way (a long wrapped text at a large
  // size alone can be megabytes); only texts a frame did not draw go for it.
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
  // A runaway scale must not ask for a giant glyph atlas.
  static constexpr int kMaxPixelSize = 512;

  // Uses the first of fonts that opens.
  TextCache(SDL_Renderer* renderer, std::vector<Font> fonts);
  // One smooth font file; an empty path means GameFonts().
  TextCache(SDL_Renderer* renderer, std::string fontPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False when no font could be opened; Get then gives nullptr.
  bool HasFont();
  // The font in use (opened on first need); nullptr when none opens.
  const Font* ActiveFont();
  // The size a text asked at pixelSize is drawn at.
  int DrawnSize(int pixelSize);
  // Pixels of one dot of the font's grid at pixelSize: the drawn size over
  // the font's dot grid for a pixel font, a sixteenth of the size (at least 1)
  // for a smooth one. An outline is this wide.
  int DotSize(int pixelSize);
  // The texture of text at pixelSize in colour 0xRRGGBBAA; align -1 left,
  // 0 centre, 1 right (for lines after a line break). With a wrapWidth the
  // lines also break between words so none is wider than that many pixels
  // (a single word wider than it stays whole). Nullptr for an empty text or
  // when nothing can be rendered.
  const Entry* Get(std::string_view text, int pixelSize, std::uint32_t rgba, int align = 0,
                   int wrapWidth = 0);
  // Called once per frame after drawing: drops idle entries.
  void EndFrame();

  struct Extent {
    int width = 0;  ///< pixels
    int height = 0;
  };
  // The size of the picture Get would give for text at pixelSize, without
  // caching it or needing a renderer (a cache made with a null renderer can
  // measure): layout checks compare it with a text's rectangle.
  Extent Measure(std::string_view text, int pixelSize, int wrapWidth = 0);
  // The text with line breaks put between words so no line is wider than width pixels.
  std::string Wrap(std::string_view text, int pixelSize, int width);

  std::size_t Size() const { return entries_.size(); }
  std::size_t Bytes() const { return bytes_; }
  std::uint64_t Renders() const { return renders_; }  ///< texts rasterised so far

 private:
  using Key = std::tuple<std::string, int, std::uint32_t, int, int>;
  TTF_Font* FontOf(int pixelSize);
  // The text as a new surface at a size DrawnSize gave; nullptr when nothing shows.
  SDL_Surface* Rasterise(const std::string& text, int drawnSize, std::uint32_t rgba, int align);
  // A pixel font's text, every dot scale x scale pixels of 0xRRGGBBAA.
  SDL_Surface* PixelText(const std::string& text, int scale, std::uint32_t rgba, int align);

  SDL_Renderer* renderer_;
  std::vector<Font> choices_;
  int active_ = -1;  ///< index into choices_ once one opened
  bool ttfStarted_ = false;
  bool fontFailed_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry, std::less<>> entries_;
  std::uint64_t frame_ = 1;
  std::uint64_t renders_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace underdig::sdl
