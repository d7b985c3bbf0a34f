#include "platform/sdl/scaled_sprite_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/engine/sprite.h"
#include "platform/sdl/texture_set.h"

namespace underdig::sdl {

TEST(ScaledSpriteCacheTest, KeepsSizesInUseDropsTheRestAndKnowsOpaquePictures) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    engine::Image page(8, 4, 0xff0000ffu);
    page.At(7, 3) = 0;  // one clear pixel in the right-hand picture
    TextureSet pages(renderer);
    ASSERT_TRUE(pages.Upload(0, page));
    ScaledSpriteCache cache(renderer, pages);
    const engine::Sprite solid{"solid", 0, 0, 0, 4, 4}, holed{"holed", 0, 4, 0, 4, 4};
    const engine::Sprite outside{"outside", 0, 6, 0, 4, 4}, noPage{"noPage", 3, 0, 0, 4, 4};

    const auto* a = cache.Get(solid, 20, 20, false, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->opaque);
    EXPECT_EQ(cache.Get(solid, 20, 20, false, false), a);
    EXPECT_FALSE(cache.Get(holed, 20, 20, false, false)->opaque);
    EXPECT_NE(cache.Get(solid, 20, 20, true, false), a);  // a mirrored copy is its own picture
    EXPECT_EQ(cache.Get(outside, 20, 20, false, false), nullptr);
    EXPECT_EQ(cache.Get(noPage, 20, 20, false, false), nullptr);
    EXPECT_EQ(cache.Get(solid, 0, 20, false, false), nullptr);
    EXPECT_EQ(cache.Size(), 3u);

    // A zoom: a new size every frame beside one steady picture.
    for (int frame = 0; frame < 50; ++frame) {
      ASSERT_NE(cache.Get(holed, 20, 20, false, false), nullptr);
      ASSERT_NE(cache.Get(solid, 21 + frame, 21 + frame, false, false), nullptr);
      cache.EndFrame();
    }
    EXPECT_LE(cache.Size(), ScaledSpriteCache::kIdleFrames + 1);
    EXPECT_NE(cache.Get(holed, 20, 20, false, false), nullptr);

    // Big copies, three new ones a frame (12 MB): the pixels held stay
    // within the bound, the latest kept; a frame that needs more than the
    // bound keeps all it drew.
    for (int frame = 0; frame < 4; ++frame) {
      for (int k = 0; k < 3; ++k)
        ASSERT_NE(cache.Get(solid, 1000 + 3 * frame + k, 1000, false, false), nullptr);
      cache.EndFrame();
      EXPECT_LE(cache.Bytes(), ScaledSpriteCache::kMaxBytes) << frame;
    }
    EXPECT_GT(cache.Bytes(), ScaledSpriteCache::kMaxBytes / 2);
    const std::size_t held = cache.Size();
    cache.Get(solid, 1011, 1000, false, false);
    EXPECT_EQ(cache.Size(), held);  // the last one asked for is still there
    std::size_t drawn = 0;
    for (int k = 0; k < 12; ++k) {
      ASSERT_NE(cache.Get(solid, 1100 + k, 1000, false, false), nullptr);
      drawn += std::size_t{1100} + k;
    }
    drawn *= 1000 * 4;
    cache.EndFrame();
    EXPECT_GE(cache.Bytes(), drawn);
    EXPECT_GT(cache.Bytes(), ScaledSpriteCache::kMaxBytes);
    const std::size_t kept = cache.Size();
    for (int k = 0; k < 12; ++k) cache.Get(solid, 1100 + k, 1000, false, false);
    EXPECT_EQ(cache.Size(), kept);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace underdig::sdl
