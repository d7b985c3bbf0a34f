#include "platform/sdl/frame_painter.h"

#include <SDL.h>

#include <cmath>

#include "platform/engine/render_list.h"
#include "platform/engine/sprite.h"
#include "platform/sdl/nine_slice.h"
#include "platform/sdl/scaled_sprite_cache.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); }

// Pixel-exact edges: a float edge rounds to the pixel grid, so neighbouring
// cells share an edge and never leave a seam or overlap by a pixel.
SDL_Rect Snap(const engine::Rect& r) {
  const int x0 = static_cast<int>(std::lround(r.x));
  const int y0 = static_cast<int>(std::lround(r.y));
  const int x1 = static_cast<int>(std::lround(r.x + r.w));
  const int y1 = static_cast<int>(std::lround(r.y + r.h));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

FramePainter::FramePainter(SDL_Renderer* renderer, const TextureSet& textures, TextCache& texts)
    : renderer_(renderer), textures_(textures), texts_(texts) {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
    scaled_ = std::make_unique<ScaledSpriteCache>(renderer_, textures_);
}

FramePainter::~FramePainter() = default;

std::size_t FramePainter::ScaledBytes() const { return scaled_ ? scaled_->Bytes() : 0; }

void FramePainter::DrawSprite(const engine::Sprite& sprite, const SDL_Rect& dst,
                              const engine::DrawCommand& cmd) {
  SDL_Texture* tex = textures_.Get(sprite.texture);
  if (!tex || dst.w <= 0 || dst.h <= 0) return;
  const Uint8 alpha = Channel(cmd.color.a);
  if (alpha == 0) return;
  if (scaled_) {
    SDL_Rect to = dst;
    const ScaledSpriteCache::Entry* e = nullptr;
    const bool big = dst.w > ScaledSpriteCache::kMaxSide || dst.h > ScaledSpriteCache::kMaxSide;
    if (big && options_.partOfBig) {
      // SDL scales a picture that reaches past the target whole into a
      // picture of its full size, then copies the part that shows: for the
      // sky that is 65 MB at 1080p, every frame.
      const SDL_Rect target{0, 0, targetW_, targetH_};
      if (!SDL_IntersectRect(&dst, &target, &to)) return;
      e = scaled_->GetPart(sprite, dst.w, dst.h, cmd.flipX, cmd.flipY, to.x - dst.x, to.y - dst.y, to.w,
                           to.h);
    } else if (!big) {
      e = scaled_->Get(sprite, dst.w, dst.h, cmd.flipX, cmd.flipY);
    }
    if (e) {
      const Uint8 r = Channel(cmd.color.r), g = Channel(cmd.color.g), b = Channel(cmd.color.b);
      SDL_SetTextureColorMod(e->texture, r, g, b);
      SDL_SetTextureAlphaMod(e->texture, alpha);
      if (options_.bands && !e->bands.empty() && alpha == 255 && r == 255 && g == 255 && b == 255) {
        // Blending a clear pixel leaves the target as it was and an opaque
        // one replaces it: the bands give the very pixels of the whole.
        for (const ScaledSpriteCache::Band& band : e->bands) {
          const SDL_Rect from{band.x, band.y, band.w, band.h};
          const SDL_Rect at{to.x + band.x, to.y + band.y, band.w, band.h};
          SDL_SetTextureBlendMode(
              e->texture, band.opaque && options_.copyOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          SDL_RenderCopy(renderer_, e->texture, &from, &at);
        }
        return;
      }
      SDL_SetTextureBlendMode(e->texture, options_.copyOpaque && (e->opaque || sprite.opaque) && alpha == 255
                                              ? SDL_BLENDMODE_NONE
                                              : SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(renderer_, e->texture, nullptr, &to);
      return;
    }
  }
  const SDL_Rect src{sprite.x, sprite.y, sprite.w, sprite.h};
  SDL_SetTextureColorMod(tex, Channel(cmd.color.r), Channel(cmd.color.g), Channel(cmd.color.b));
  SDL_SetTextureAlphaMod(tex, alpha);
  // Pages hold pictures of both kinds: the mode is set for each copy.
  SDL_SetTextureBlendMode(
      tex, options_.copyOpaque && sprite.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  int flip = SDL_FLIP_NONE;
  if (cmd.flipX) flip |= SDL_FLIP_HORIZONTAL;
  if (cmd.flipY) flip |= SDL_FLIP_VERTICAL;
  if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopy(renderer_, tex, &src, &dst);
  } else {
    SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

void FramePainter::MarkHidden(const engine::RenderList& list) {
  const std::vector<engine::DrawCommand>& cmds = list.commands;
  hidden_.assign(cmds.size(), false);
  covers_.clear();
  lastHidden_ = 0;
  if (!options_.skipHidden) return;
  // Back from the last command: a picture is hidden when one drawn after it
  // fills exactly its rectangle with opaque pixels. Cells stack their layers
  // on one rectangle, so that is the case worth finding.
  for (size_t i = cmds.size(); i-- > 0;) {
    const engine::DrawCommand& c = cmds[i];
    if (c.ui || c.kind != engine::DrawCommand::Kind::Sprite || !c.sprite) continue;
    const SDL_Rect r = Snap(c.dst);
    if (r.w <= 0 || r.h <= 0) continue;
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.x)) << 48) |
                              (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.y)) << 32) |
                              (static_cast<std::uint64_t>(static_cast<std::uint16_t>(r.w)) << 16) |
                              static_cast<std::uint16_t>(r.h);
    if (covers_.contains(key)) {
      hidden_[i] = true;
      ++lastHidden_;
    } else if (c.sprite->opaque && c.border <= 0 && Channel(c.color.a) == 255) {
      covers_.insert(key);
    }
  }
}

void FramePainter::Paint(const engine::RenderList& list) {
  if (SDL_GetRendererOutputSize(renderer_, &targetW_, &targetH_) != 0) targetW_ = targetH_ = 0;
  const engine::Color& bg = list.clearColor;
  SDL_SetRenderDrawColor(renderer_, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  MarkHidden(list);

  for (size_t i = 0; i < list.commands.size(); ++i) {
    const engine::DrawCommand& cmd = list.commands[i];
    if (hidden_[i]) continue;
    switch (cmd.kind) {
      case engine::DrawCommand::Kind::Sprite: {
        if (!cmd.sprite) break;
        const SDL_Rect dst = Snap(cmd.dst);
        if (cmd.border <= 0) {
          DrawSprite(*cmd.sprite, dst, cmd);
          break;
        }
        const engine::Sprite& whole = *cmd.sprite;
        for (const SlicePiece& p : NineSlice({whole.x, whole.y, whole.w, whole.h},
                                             {dst.x, dst.y, dst.w, dst.h}, cmd.border, cmd.borderScale)) {
          engine::Sprite piece = whole;
          piece.x = p.src.x, piece.y = p.src.y, piece.w = p.src.w, piece.h = p.src.h;
          DrawSprite(piece, SDL_Rect{p.dst.x, p.dst.y, p.dst.w, p.dst.h}, cmd);
        }
        break;
      }
      case engine::DrawCommand::Kind::Fill: {
        if (cmd.color.a <= 0) break;
        const SDL_Rect dst = Snap(cmd.dst);
        SDL_SetRenderDrawColor(renderer_, Channel(cmd.color.r), Channel(cmd.color.g), Channel(cmd.color.b),
                               Channel(cmd.color.a));
        SDL_RenderFillRect(renderer_, &dst);
        break;
      }
      case engine::DrawCommand::Kind::Text: {
        if (cmd.color.a <= 0) break;
        const int size = static_cast<int>(std::lround(cmd.fontSize));
        const int wrap = static_cast<int>(std::floor(cmd.dst.w));
        const TextCache::Entry* e = texts_.Get(cmd.text, size, cmd.color.Rgba(), cmd.align, wrap);
        if (!e) break;
        float x = cmd.dst.x + (cmd.dst.w - e->width) / 2;
        if (cmd.align < 0) x = cmd.dst.x;
        if (cmd.align > 0) x = cmd.dst.x + cmd.dst.w - e->width;
        const float y = cmd.dst.y + (cmd.dst.h - e->height) / 2;
        const SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e->width,
                           e->height};
        const int d = texts_.DotSize(size);
        const int wide = cmd.bold ? 1 : 0;  // extra dots to the right
        if (cmd.outline.a > 0) {
          // The same glyphs in the outline's colour, one dot off in the eight
          // directions, make a ring of whole dots under the text.
          if (const TextCache::Entry* ring =
                  texts_.Get(cmd.text, size, cmd.outline.Rgba(), cmd.align, wrap)) {
            for (int oy = -1; oy <= 1; ++oy)
              for (int ox = -1; ox <= 1 + wide; ++ox) {
                if (oy == 0 && ox >= 0 && ox <= wide) continue;
                const SDL_Rect at{dst.x + ox * d, dst.y + oy * d, ring->width, ring->height};
                SDL_RenderCopy(renderer_, ring->texture, nullptr, &at);
              }
          }
          // Fetched again: the ring's entry may have pushed the text's out of the cache.
          e = texts_.Get(cmd.text, size, cmd.color.Rgba(), cmd.align, wrap);
          if (!e) break;
        }
        if (wide) {
          const SDL_Rect right{dst.x + d, dst.y, dst.w, dst.h};
          SDL_RenderCopy(renderer_, e->texture, nullptr, &right);
        }
        SDL_RenderCopy(renderer_, e->texture, nullptr, &dst);
        break;
      }
    }
  }
  texts_.EndFrame();
  if (scaled_) scaled_->EndFrame();
}

}  // namespace underdig::sdl
