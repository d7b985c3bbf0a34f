#include "platform/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "config.h"
#include "platform/log.h"
#include "platform/sdl/cache_eviction.h"

namespace underdig::sdl {

std::vector<TextCache::Font> TextCache::GameFonts() {
  return {Font{UNDERDIG_FONT_PATH, UNDERDIG_FONT_DESIGN_SIZE}, Font{UNDERDIG_FALLBACK_FONT_PATH, 0}};
}

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : TextCache(renderer, fontPath.empty() ? GameFonts() : std::vector<Font>{Font{std::move(fontPath), 0}}) {}

TextCache::TextCache(SDL_Renderer* renderer, std::vector<Font> fonts)
    : renderer_(renderer), choices_(std::move(fonts)) {
  // Counted by SDL_ttf: every cache starts it and quits it once, so one
  // cache going does not pull the font library from under another.
  if (TTF_Init() != 0) {
    Log::Warning(std::string("TextCache:TextCache : cannot start the font library : ") + TTF_GetError());
    fontFailed_ = true;
    return;
  }
  ttfStarted_ = true;
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (ttfStarted_) TTF_Quit();
}

bool TextCache::HasFont() { return ActiveFont() != nullptr; }

const TextCache::Font* TextCache::ActiveFont() {
  if (active_ < 0 && !fontFailed_) {
    // The first file that opens wins; a missing pixel font falls back to a
    // smooth one rather than leaving the game without text.
    for (size_t i = 0; i < choices_.size() && active_ < 0; ++i) {
      const Font& f = choices_[i];
      const int size = f.designSize > 0 ? f.designSize : 24;
      if (TTF_Font* font = TTF_OpenFont(f.path.c_str(), size)) {
        active_ = static_cast<int>(i);
        if (f.designSize > 0) TTF_SetFontHinting(font, TTF_HINTING_MONO);
        fonts_.emplace(size, font);
        if (i > 0)
          Log::Warning("TextCache:ActiveFont : using " + f.path + " in place of " + choices_[0].path);
      } else {
        // Logged once: without the font every text would repeat the warning each frame.
        Log::Warning("TextCache:ActiveFont : cannot open font " + f.path + " : " + TTF_GetError());
      }
    }
    if (active_ < 0) fontFailed_ = true;
  }
  return active_ >= 0 ? &choices_[static_cast<size_t>(active_)] : nullptr;
}

int TextCache::DrawnSize(int pixelSize) {
  const Font* f = ActiveFont();
  if (!f || f->designSize <= 0) return pixelSize;
  return std::max(f->designSize, pixelSize / f->designSize * f->designSize);
}

int TextCache::DotSize(int pixelSize) {
  const Font* f = ActiveFont();
  if (f && f->designSize > 0) return DrawnSize(pixelSize) / f->designSize;
  return std::max(1, pixelSize / 16);
}

TTF_Font* TextCache::FontOf(int pixelSize) {
  const Font* f = ActiveFont();
  if (!f) return nullptr;
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(f->path.c_str(), pixelSize);
  if (!font) {
    Log::Warning("TextCache:FontOf : cannot open font " + f->path + " : " + TTF_GetError());
    fontFailed_ = true;
    active_ = -1;
    return nullptr;
  }
  if (f->designSize > 0) TTF_SetFontHinting(font, TTF_HINTING_MONO);
  fonts_.emplace(pixelSize, font);
  return font;
}

namespace {

// One line of a pixel font as dots: one byte per dot, 1 for ink.
struct Dots {
  int w = 0, h = 0;
  std::vector<std::uint8_t> ink;
};

// Which of the two pixel phases the dot edges of a twice-size raster sit on,
// along x (byX) or y: the phase most ink edges agree on.
int Phase(const SDL_Surface* s, bool byX) {
  const auto* px = static_cast<const Uint8*>(s->pixels);
  auto at = [&](int x, int y) { return px[y * s->pitch + x] != 0; };
  int edges[2] = {0, 0};
  const int outer = byX ? s->h : s->w;
  const int inner = byX ? s->w : s->h;
  for (int a = 0; a < outer; ++a) {
    bool last = false;
    for (int b = 0; b < inner; ++b) {
      const bool v = byX ? at(b, a) : at(a, b);
      if (v != last) ++edges[b & 1];
      last = v;
    }
  }
  return edges[1] > edges[0] ? 1 : 0;
}

// Reads a Solid raster made at twice the design size back to one value per
// dot: every dot there is a 2x2 square, and its pixel pair starts on the phase.
Dots ToDots(const SDL_Surface* s) {
  const int ox = Phase(s, true), oy = Phase(s, false);
  Dots d;
  d.w = (s->w - 1 + ox) / 2 + 1;
  d.h = (s->h - 1 + oy) / 2 + 1;
  d.ink.assign(static_cast<size_t>(d.w) * d.h, 0);
  const auto* px = static_cast<const Uint8*>(s->pixels);
  for (int j = 0; j < d.h; ++j) {
    const int y = std::max(0, 2 * j - oy);
    for (int i = 0; i < d.w; ++i) {
      const int x = std::max(0, 2 * i - ox);
      d.ink[static_cast<size_t>(j) * d.w + i] = px[y * s->pitch + x] != 0;
    }
  }
  return d;
}

}  // namespace

SDL_Surface* TextCache::PixelText(const std::string& text, int scale, std::uint32_t rgba, int align) {
  // DotGothic16 and its kind put their dot grid half a dot off the pixel
  // grid: drawn at the design size or an odd multiple, strokes come out one
  // and two pixels wide. At twice the size every dot is a clean 2x2 square,
  // so the text is rasterised there, read back one value per dot and blown
  // up by the whole factor wanted.
  const int design = ActiveFont()->designSize;
  TTF_Font* font = FontOf(2 * design);
  if (!font || scale < 1) return nullptr;
  const int lineSkip = (TTF_FontLineSkip(font) + 1) / 2;
  const int lineHeight = (TTF_FontHeight(font) + 1) / 2;
  std::vector<Dots> lines;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('\n', begin);
    const std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    Dots d;
    if (!line.empty()) {
      if (SDL_Surface* s = TTF_RenderUTF8_Solid(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
        if (s->format->BytesPerPixel == 1 && SDL_LockSurface(s) == 0) {
          d = ToDots(s);
          SDL_UnlockSurface(s);
        }
        SDL_FreeSurface(s);
      }
    }
    lines.push_back(std::move(d));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  int width = 0, height = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    width = std::max(width, lines[i].w);
    height = std::max(height, static_cast<int>(i) * lineSkip + std::max(lines[i].h, lineHeight));
  }
  if (width == 0) return nullptr;  // nothing to show, e.g. a text of only a newline
  SDL_Surface* out =
      SDL_CreateRGBSurfaceWithFormat(0, width * scale, height * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  // ARGB, as the smooth texts come: the software renderer copies that format
  // with its fast blitters.
  const Uint32 ink = SDL_MapRGBA(out->format, static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                                 static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba));
  for (size_t i = 0; i < lines.size(); ++i) {
    const Dots& d = lines[i];
    const int left = align < 0 ? 0 : align > 0 ? width - d.w : (width - d.w) / 2;
    const int top = static_cast<int>(i) * lineSkip;
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x) {
        if (!d.ink[static_cast<size_t>(y) * d.w + x]) continue;
        const SDL_Rect dot{(left + x) * scale, (top + y) * scale, scale, scale};
        SDL_FillRect(out, &dot, ink);
      }
  }
  return out;
}

SDL_Surface* TextCache::Rasterise(const std::string& text, int drawnSize, std::uint32_t rgba, int align) {
  const Font* f = ActiveFont();
  if (!f) return nullptr;
  if (f->designSize > 0) return PixelText(text, drawnSize / f->designSize, rgba | 0xffu, align);
  TTF_Font* font = FontOf(drawnSize);
  if (!font) return nullptr;
  const SDL_Color color{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                        static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
  if (text.find('\n') == std::string::npos) return TTF_RenderUTF8_Blended(font, text.c_str(), color);
  TTF_SetFontWrappedAlign(font, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
  return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, 0);  // 0: break at newlines only
}

TextCache::Extent TextCache::Measure(std::string_view text, int pixelSize, int wrapWidth) {
  if (text.empty() || pixelSize <= 0) return {};
  const std::string laid = wrapWidth > 0 ? Wrap(text, pixelSize, wrapWidth) : std::string(text);
  SDL_Surface* surface = Rasterise(laid, DrawnSize(std::min(pixelSize, kMaxPixelSize)), 0xffffffffu, 0);
  if (!surface) return {};
  const Extent size{surface->w, surface->h};
  SDL_FreeSurface(surface);
  return size;
}

std::string TextCache::Wrap(std::string_view text, int pixelSize, int width) {
  std::string out;
  size_t begin = 0;
  while (true) {
    const size_t end = text.find('\n', begin);
    const std::string_view para =
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    std::string line;
    size_t w = 0;
    while (w < para.size()) {
      const size_t space = para.find(' ', w);
      const std::string_view word =
          para.substr(w, space == std::string_view::npos ? std::string_view::npos : space - w);
      w = space == std::string_view::npos ? para.size() : space + 1;
      if (word.empty()) continue;
      std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
      // Measured only here, when a text is first drawn at a size: the result is cached.
      if (!line.empty() && Measure(longer, pixelSize).width > width) {
        out += line + "\n";
        line = std::string(word);
      } else {
        line = std::move(longer);
      }
    }
    out += line;
    if (end == std::string_view::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, std::uint32_t rgba, int align,
                                       int wrapWidth) {
  if (text.empty() || pixelSize <= 0 || !ActiveFont()) return nullptr;
  pixelSize = DrawnSize(std::min(pixelSize, kMaxPixelSize));
  wrapWidth = std::max(0, wrapWidth);
  auto it = entries_.find(std::make_tuple(text, pixelSize, rgba, align, wrapWidth));
  if (it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  const bool pixelFont = ActiveFont()->designSize > 0;
  const std::string str(text);
  SDL_Surface* surface =
      Rasterise(wrapWidth > 0 ? Wrap(str, pixelSize, wrapWidth) : str, pixelSize, rgba, align);
  if (!surface) return nullptr;  // e.g. a text of only a newline
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  Entry e;
  e.width = surface->w;
  e.height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // A pixel font's dots are drawn opaque and faded as a whole, so no edge
  // pixel comes out half covered.
  if (pixelFont) SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(rgba));
  e.texture = texture;
  e.lastUsedFrame = frame_;
  e.bytes = static_cast<std::size_t>(e.width) * e.height * 4;
  ++renders_;
  while (!entries_.empty() && entries_.size() >= kMaxEntries)
    cache_eviction::DropOldest(entries_, bytes_, frame_, false);
  // Over the pixel bound, texts this frame drew stay: they would only be made again.
  while (!entries_.empty() && bytes_ + e.bytes > kMaxBytes &&
         cache_eviction::DropOldest(entries_, bytes_, frame_, true)) {
  }
  auto [pos, inserted] = entries_.emplace(Key{str, pixelSize, rgba, align, wrapWidth}, e);
  bytes_ += e.bytes;
  return &pos->second;
}

void TextCache::EndFrame() {
  cache_eviction::DropIdle(entries_, bytes_, frame_, kIdleFrames);
  ++frame_;
}

}  // namespace underdig::sdl
