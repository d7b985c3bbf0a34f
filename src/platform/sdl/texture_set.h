#pragma once
#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace underdig {
struct Image;
}

namespace underdig::sdl {

struct ArgbPage;

// The atlas pages as textures, indexed as Sprite::texture counts them.
// Pixel art stays crisp: every page scales with nearest-neighbour sampling.
class TextureSet {
 public:
  explicit TextureSet(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureSet();
  TextureSet(const TextureSet&) = delete;
  TextureSet& operator=(const TextureSet&) = delete;

  // Uploads (or replaces) page index; false when the texture cannot be made.
  bool Upload(int index, const Image& image);
  bool Upload(int index, ArgbPage page);
  // Nullptr for a page never uploaded.
  SDL_Texture* Get(int index) const;
  // The page's pixels as uploaded (ARGB8888, row by row), kept for software
  // renderers only; nullptr when none.
  const std::vector<std::uint32_t>* Pixels(int index, int& width, int& height) const;
  void Clear();

 private:
  SDL_Renderer* renderer_;
  struct Page {
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> argb;  ///< kept for software scaling; empty on other renderers
    int width = 0;
    int height = 0;
  };
  std::vector<Page> pages_;
};

}  // namespace underdig::sdl
