#include "platform/sdl/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/log.h"

namespace underdig::sdl {

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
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

bool TextCache::HasFont() { return FontOf(24) != nullptr; }

TTF_Font* TextCache::FontOf(int pixelSize) {
  if (fontFailed_) return nullptr;
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
  if (!font) {
    // Logged once: without the font every text would repeat the warning each frame.
    Log::Warning("TextCache:FontOf : cannot open font " + fontPath_ + " : " + TTF_GetError());
    fontFailed_ = true;
    return nullptr;
  }
  fonts_.emplace(pixelSize, font);
  return font;
}

const TextCache::Entry* TextCache::Get(std::string_view text, int pixelSize, std::uint32_t rgba, int align) {
  if (text.empty() || pixelSize <= 0) return nullptr;
  pixelSize = std::min(pixelSize, 512);  // a runaway scale must not ask for a giant glyph atlas
  auto it = entries_.find(std::make_tuple(text, pixelSize, rgba, align));
  if (it != entries_.end()) {
    it->second.lastUsedFrame = frame_;
    return &it->second;
  }
  TTF_Font* font = FontOf(pixelSize);
  if (!font) return nullptr;
  const SDL_Color color{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                        static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
  const std::string str(text);
  SDL_Surface* surface = nullptr;
  if (str.find('\n') != std::string::npos) {
    TTF_SetFontWrappedAlign(font, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER);
    surface = TTF_RenderUTF8_Blended_Wrapped(font, str.c_str(), color, 0);  // 0: break at newlines only
  } else {
    surface = TTF_RenderUTF8_Blended(font, str.c_str(), color);
  }
  if (!surface) return nullptr;  // e.g. a text of only a newline
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  Entry e;
  e.width = surface->w;
  e.height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  e.texture = texture;
  e.lastUsedFrame = frame_;
  ++renders_;
  if (entries_.size() >= kMaxEntries) EvictOldest();
  auto [pos, inserted] = entries_.emplace(Key{str, pixelSize, rgba, align}, e);
  return &pos->second;
}

void TextCache::EvictOldest() {
  auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
    return a.second.lastUsedFrame < b.second.lastUsedFrame;
  });
  if (oldest == entries_.end()) return;
  SDL_DestroyTexture(oldest->second.texture);
  entries_.erase(oldest);
}

void TextCache::EndFrame() {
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
