#include "platform/sdl/texture_set.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/log.h"

namespace underdig::sdl {

TextureSet::~TextureSet() { Clear(); }

bool TextureSet::Upload(int index, const Image& image) {
  if (index < 0 || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
    Log::Warning("TextureSet:Upload : bad page " + std::to_string(index));
    return false;
  }
  // Pages arrive as 0xRRGGBBAA; ARGB8888 is what renderers and SDL's fast
  // software blitters take natively, so the bytes are reordered once here.
  std::vector<std::uint32_t> argb(image.pixels.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t p = image.pixels[i];
    argb[i] = (p >> 8) | (p << 24);
  }
  SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
  if (!tex || SDL_UpdateTexture(tex, nullptr, argb.data(), image.width * 4) != 0) {
    Log::Warning("TextureSet:Upload : cannot make texture " + std::to_string(index) + " : " + SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    return false;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  if (static_cast<size_t>(index) >= pages_.size()) pages_.resize(index + 1);
  Page& page = pages_[index];
  if (page.texture) SDL_DestroyTexture(page.texture);
  page.texture = tex;
  // Only the software renderer scales pictures itself from these pixels;
  // elsewhere the texture holds them and a copy here is 4 MB a page for nothing.
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
    page.argb = std::move(argb);
  else
    page.argb.clear();
  page.width = image.width;
  page.height = image.height;
  return true;
}

SDL_Texture* TextureSet::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
  return pages_[index].texture;
}

const std::vector<std::uint32_t>* TextureSet::Pixels(int index, int& width, int& height) const {
  if (!Get(index) || pages_[index].argb.empty()) return nullptr;
  const Page& page = pages_[index];
  width = page.width;
  height = page.height;
  return &page.argb;
}

void TextureSet::Clear() {
  for (Page& p : pages_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  pages_.clear();
}

}  // namespace underdig::sdl
