/*
 * Holds numbered picture pages as SDL textures, each in the slot of its index. Upload checks a
 * page, builds its texture and fills the slot, which Get and Pixels then read. Pixels has data
 * only under a software renderer, where the slot keeps the page's values too.
 */
#include "platform/sdl/texture_set.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/log.h"
#include "platform/sdl/argb_page.h"

namespace underdig::sdl {

TextureSet::~TextureSet() { Clear(); }

bool TextureSet::Upload(int index, const Image& image) { return Upload(index, ArgbPage::Of(image)); }

bool TextureSet::Upload(int index, ArgbPage in) {
  // SDL_UpdateTexture reads height rows of width * 4 bytes, so a 64x32 page must bring exactly
  // 2048 values.
  if (index < 0 || in.width <= 0 || in.height <= 0 ||
      in.pixels.size() != static_cast<size_t>(in.width) * in.height) {
    Log::Warning("TextureSet:Upload : bad page " + std::to_string(index));
    return false;
  }
  std::vector<std::uint32_t>& argb = in.pixels;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, in.width, in.height);
  if (!tex || SDL_UpdateTexture(tex, nullptr, argb.data(), in.width * 4) != 0) {
    Log::Warning("TextureSet:Upload : cannot make texture " + std::to_string(index) + " : " + SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    return false;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
  // The old texture goes only once the new one is complete, so a failed upload leaves the slot as
  // it was. Uploading index 3 first leaves slots 0 to 2 without a texture, and Get returns nullptr
  // for them.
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
  page.width = in.width;
  page.height = in.height;
  return true;
}

SDL_Texture* TextureSet::Get(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size()) return nullptr;
  return pages_[index].texture;
}

const std::vector<std::uint32_t>* TextureSet::Pixels(int index, int& width, int& height) const {
  // On nullptr, width and height are left unwritten.
  if (!Get(index) || pages_[index].argb.empty()) return nullptr;
  const Page& page = pages_[index];
  width = page.width;
  height = page.height;
  return &page.argb;
}

void TextureSet::Clear() {
  // Must run while the renderer lives, as SDL_DestroyRenderer frees its textures itself.
  for (Page& p : pages_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  pages_.clear();
}

}  // namespace underdig::sdl
