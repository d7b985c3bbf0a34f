#include "platform/sdl/texture_set.h"

#include <SDL.h>

#include <string>

#include "platform/engine/sprite.h"
#include "platform/log.h"

namespace underdig::sdl {

TextureSet::~TextureSet() { Clear(); }

bool TextureSet::Upload(int index, const engine::Image& image) {
  if (index < 0 || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    Log::Warning("TextureSet:Upload : bad page " + std::to_string(index));
    return false;
  }
  // RGBA8888 is SDL's packed format with red in the high byte: exactly 0xRRGGBBAA.
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!tex || SDL_UpdateTexture(tex, nullptr, image.pixels.data(), image.width * 4) != 0) {
    Log::Warning("TextureSet:Upload : cannot make texture " + std::to_string(index) + " : " + SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    return false;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  if (static_cast<size_t>(index) >= pages_.size()) pages_.resize(index + 1, nullptr);
  if (pages_[index]) SDL_DestroyTexture(pages_[index]);
  pages_[index] = tex;
  return true;
}

SDL_Texture* TextureSet::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
  return pages_[index];
}

void TextureSet::Clear() {
  for (SDL_Texture* t : pages_)
    if (t) SDL_DestroyTexture(t);
  pages_.clear();
}

}  // namespace underdig::sdl
