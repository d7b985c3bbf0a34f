#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/sprite.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace underdig::engine {
class RenderList;
}

namespace underdig::sdl {

class FramePainter;
class TextCache;
class TextureSet;

// Renders frames into pictures with SDL's software renderer: no window, no
// display, the same drawing code as the game window. For tests, benchmarks
// and tools.
class OffscreenRenderer {
 public:
  // width x height pixels; fontPath empty means the game's font.
  OffscreenRenderer(int width, int height, const std::string& fontPath = "");
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool Ok() const { return renderer_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The atlas pages, index i for Sprite::texture == i.
  bool UploadPages(const std::vector<engine::Image>& pages);
  TextCache& Texts() { return *texts_; }
  FramePainter& Painter() { return *painter_; }

  // Draws the list; Read then gives the picture.
  void Draw(const engine::RenderList& list);
  engine::Image Read() const;
  // Draw and Read.
  engine::Image Render(const engine::RenderList& list);

 private:
  int width_;
  int height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<TextureSet> textures_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<FramePainter> painter_;
};

}  // namespace underdig::sdl
