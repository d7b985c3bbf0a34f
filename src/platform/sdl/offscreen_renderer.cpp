/*
 * Draws render lists into a memory surface through a software renderer and hands the result back
 * as an image. Pages are uploaded first, since the lists' sprites refer to them by index; Draw
 * then fills the surface and Read copies it out, so several Draws may come before one Read.
 */
#include "platform/sdl/offscreen_renderer.h"

#include <SDL.h>

#include <cstdint>

#include "platform/engine/render_list.h"
#include "platform/log.h"
#include "platform/sdl/frame_painter.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {

// A failure is logged, not thrown: renderer_ stays null, Ok() reports it, and the helpers are
// still made so that Texts() and Painter() have an object to return.
OffscreenRenderer::OffscreenRenderer(int width, int height, const std::string& fontPath)
    : width_(width), height_(height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) Log::Error(std::string("OffscreenRenderer:OffscreenRenderer : ") + SDL_GetError());
  textures_ = std::make_unique<TextureSet>(renderer_);
  texts_ = std::make_unique<TextCache>(renderer_, fontPath);
  painter_ = std::make_unique<FramePainter>(renderer_, *textures_, *texts_);
}

OffscreenRenderer::~OffscreenRenderer() {
  // Textures belong to the renderer: free them before it goes.
  painter_.reset();
  // The painter holds references to these two, so it has to go before them.
  texts_.reset();
  textures_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenRenderer::UploadPages(const std::vector<engine::Image>& pages) {
  bool ok = renderer_ != nullptr;
  // Stops at the first page that fails; later pages are then not uploaded.
  for (size_t i = 0; ok && i < pages.size(); ++i) ok = textures_->Upload(static_cast<int>(i), pages[i]);
  return ok;
}

void OffscreenRenderer::Draw(const engine::RenderList& list) {
  if (!renderer_) return;
  painter_->Paint(list);
  // SDL may queue draw calls; without the flush Read could copy a surface they have not reached
  // yet.
  SDL_RenderFlush(renderer_);
}

engine::Image OffscreenRenderer::Read() const {
  engine::Image image(width_, height_);
  if (!surface_) return image;
  SDL_LockSurface(surface_);
  // The target is ARGB8888 (the software blitters' fast path); pictures are 0xRRGGBBAA.
  for (int y = 0; y < height_; ++y) {
    // Rows are stepped by pitch, in bytes, since a surface row may be longer than its pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(surface_->pixels) +
                                                             static_cast<size_t>(y) * surface_->pitch);
    std::uint32_t* out = &image.pixels[static_cast<size_t>(y) * width_];
    // Moves alpha from the top byte to the bottom one: 0xFF112233 becomes 0x112233FF.
    for (int x = 0; x < width_; ++x) out[x] = (row[x] << 8) | (row[x] >> 24);
  }
  SDL_UnlockSurface(surface_);
  return image;
}

engine::Image OffscreenRenderer::Render(const engine::RenderList& list) {
  Draw(list);
  return Read();
}

}  // namespace underdig::sdl
