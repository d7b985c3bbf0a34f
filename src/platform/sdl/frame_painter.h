#pragma once
#include <memory>

struct SDL_Rect;
struct SDL_Renderer;

namespace underdig::engine {
class RenderList;
struct DrawCommand;
struct Sprite;
}  // namespace underdig::engine

namespace underdig::sdl {

class ScaledSpriteCache;
class TextCache;
class TextureSet;

// Draws one frame's render list with an SDL renderer: world sprites and UI
// as textured quads, fills as rectangles, texts from the text cache. The same
// code draws the window and the offscreen pictures of tests and benchmarks.
class FramePainter {
 public:
  FramePainter(SDL_Renderer* renderer, const TextureSet& textures, TextCache& texts);
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Clears to the list's colour and draws every command; does not present.
  void Paint(const engine::RenderList& list);

 private:
  // One picture (or a piece of one) over dst, with the command's tint and flips.
  void DrawSprite(const engine::Sprite& sprite, const SDL_Rect& dst, const engine::DrawCommand& cmd);

  SDL_Renderer* renderer_;
  const TextureSet& textures_;
  TextCache& texts_;
  // Only for software renderers, where scaling while drawing is slow.
  std::unique_ptr<ScaledSpriteCache> scaled_;
};

}  // namespace underdig::sdl
