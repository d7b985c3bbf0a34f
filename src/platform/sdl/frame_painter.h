#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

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

  // Shortcuts that change no pixel, on by default; off to compare against.
  struct Options {
    bool copyOpaque = true;  ///< pictures marked opaque are copied without blending
    bool skipHidden = true;  ///< world pictures under an opaque one of the same rectangle are not drawn
    bool partOfBig =
        true;  ///< software: of a picture too big to keep scaled, only what is on the target is scaled
    bool bands = true;  ///< software: clear margins left out, opaque stretches copied without blending
  };
  void SetOptions(const Options& options) { options_ = options; }
  // World pictures the last Paint left out as hidden.
  std::size_t LastHidden() const { return lastHidden_; }
  // Pixels the software path holds scaled ahead (0 on other renderers).
  std::size_t ScaledBytes() const;

 private:
  // One picture (or a piece of one) over dst, with the command's tint and flips.
  void DrawSprite(const engine::Sprite& sprite, const SDL_Rect& dst, const engine::DrawCommand& cmd);
  // Marks in hidden_ the world commands that a later opaque picture covers whole.
  void MarkHidden(const engine::RenderList& list);

  SDL_Renderer* renderer_;
  const TextureSet& textures_;
  TextCache& texts_;
  // Only for software renderers, where scaling while drawing is slow.
  std::unique_ptr<ScaledSpriteCache> scaled_;
  Options options_;
  std::vector<bool> hidden_;                  ///< by command index, for the frame being painted
  std::unordered_set<std::uint64_t> covers_;  ///< rectangles an opaque picture fills, kept for its buckets
  std::size_t lastHidden_ = 0;
  int targetW_ = 0;  ///< output pixels of the frame being painted
  int targetH_ = 0;
};

}  // namespace underdig::sdl
