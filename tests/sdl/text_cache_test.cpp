/*
 * Checks that a text cache renders each distinct text once, hands back the same picture while it
 * is kept, and lets go of old pictures by idle time and by bytes held. Each test draws into a
 * small software target and asks Get for pictures, then reads Renders, Size and Bytes to tell a
 * stored picture from a new one. EndFrame marks the frame borders that eviction works by, so tests
 * of eviction must call it. Later tests cover the fallback between fonts and measuring without a
 * renderer.
 */
#include "platform/sdl/text_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config.h"

namespace underdig::sdl {
namespace {

// The renderer draws into the surface, so the surface is declared first and freed last. Tests
// declare the target before the cache, which makes the cache go first, while its renderer still
// lives.
struct SoftwareTarget {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

}  // namespace

TEST(TextCacheTest, RendersOncePerDistinctKey) {
  SoftwareTarget t;
  TextCache cache(t.renderer, UNDERDIG_FONT_PATH);
  ASSERT_TRUE(cache.HasFont());
  const auto* a = cache.Get("Coins 12", 20, 0xffffffffu);
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->width, 20);
  EXPECT_GT(a->height, 10);
  EXPECT_EQ(cache.Get("Coins 12", 20, 0xffffffffu), a);
  // Colour, size and alignment each make their own picture.
  EXPECT_NE(cache.Get("Coins 12", 20, 0xff0000ffu), a);
  EXPECT_GT(cache.Get("Coins 12", 40, 0xffffffffu)->height, a->height);
  // An alignment of -1 in place of the default makes a fourth picture even for a single line,
  // where the shape of the text would not change.
  cache.Get("Coins 12", 20, 0xffffffffu, -1);
  // White at 20, the second colour, size 40 and the other alignment make four; the repeated
  // request adds none.
  EXPECT_EQ(cache.Renders(), 4u);
  EXPECT_EQ(cache.Size(), 4u);

  EXPECT_EQ(cache.Get("", 20, 0xffffffffu), nullptr);
  EXPECT_EQ(cache.Get("x", 0, 0xffffffffu), nullptr);
  const auto* twoLines = cache.Get("one\ntwo", 20, 0xffffffffu);
  ASSERT_NE(twoLines, nullptr);
  // The first picture is still read here after several more calls to Get, so entries must keep
  // their address within a frame.
  EXPECT_GT(twoLines->height, a->height * 3 / 2);
}

// A long message breaks between words to fit its rectangle's width.
TEST(TextCacheTest, WrapsBetweenWordsToTheGivenWidth) {
  SoftwareTarget t;
  TextCache cache(t.renderer, UNDERDIG_FONT_PATH);
  ASSERT_TRUE(cache.HasFont());
  const std::string text = "Your aim is to collect minerals. Use arrow keys to control Roby";
  const TextCache::Extent line = cache.Measure(text, 32);
  // Two lines hold at most two thirds of the text's width, so a third forces three lines or more,
  // and with them two breaks.
  const int width = line.width / 3;
  const std::string wrapped = cache.Wrap(text, 32, width);
  EXPECT_GE(std::count(wrapped.begin(), wrapped.end(), '\n'), 2);
  const auto* e = cache.Get(text, 32, 0xffffffffu, 0, width);
  ASSERT_NE(e, nullptr);
  EXPECT_LE(e->width, width);
  EXPECT_GE(e->height, 3 * line.height);
  EXPECT_EQ(cache.Measure(text, 32, width).width, e->width);
  // Wide enough, nothing breaks; a word longer than the width stays whole.
  EXPECT_EQ(cache.Wrap(text, 32, line.width + 1), text);
  EXPECT_EQ(cache.Wrap("Spectralite", 32, 4), "Spectralite");
  EXPECT_EQ(cache.Wrap("one\ntwo", 32, 1000), "one\ntwo");
}

// Large texts are bounded by the pixels they hold, not only by their number.
TEST(TextCacheTest, PixelsHeldStayWithinTheBound) {
  SoftwareTarget t;
  TextCache cache(t.renderer, UNDERDIG_FONT_PATH);
  ASSERT_TRUE(cache.HasFont());
  // One big text a frame: the older ones go.
  size_t most = 0;
  for (int k = 0; k < 60; ++k) {
    ASSERT_NE(cache.Get("Spectralite " + std::to_string(k), 400, 0xffffffffu), nullptr);
    // Read before EndFrame, so the peak includes the picture just made in this frame.
    most = std::max(most, cache.Bytes());
    cache.EndFrame();
  }
  EXPECT_LE(most, TextCache::kMaxBytes);
  EXPECT_LT(cache.Size(), 60u);
  EXPECT_NE(cache.Get("Spectralite 59", 400, 0xffffffffu), nullptr);
  EXPECT_EQ(cache.Renders(), 60u);  // the newest was kept
  // A frame that draws more than the bound keeps all it drew.
  for (int k = 0; k < 8; ++k) ASSERT_NE(cache.Get("Stone " + std::to_string(k), 400, 0xffffffffu), nullptr);
  // No EndFrame falls between these eight, so all belong to the frame being drawn and none may be
  // dropped for space.
  EXPECT_GT(cache.Bytes(), TextCache::kMaxBytes);
  for (int k = 0; k < 8; ++k) cache.Get("Stone " + std::to_string(k), 400, 0xffffffffu);
  // The 60 from the loop above plus 8 new ones; the second pass finds every picture still there.
  EXPECT_EQ(cache.Renders(), 68u);
}

TEST(TextCacheTest, DropsEntriesLeftUnusedButKeepsLiveOnes) {
  SoftwareTarget t;
  TextCache cache(t.renderer, UNDERDIG_FONT_PATH);
  // A countdown: a new text every frame beside one steady label.
  for (int frame = 0; frame < 400; ++frame) {
    ASSERT_NE(cache.Get("Fuel", 18, 0xffffffffu), nullptr);
    ASSERT_NE(cache.Get(std::to_string(frame), 18, 0xffffffffu), nullptr);
    cache.EndFrame();
  }
  // One entry is the steady label, the rest are the numbers of the last kIdleFrames frames.
  EXPECT_LE(cache.Size(), TextCache::kIdleFrames + 1);
  cache.Get("Fuel", 18, 0xffffffffu);
  // 400 numbers and one label make 401.
  EXPECT_EQ(cache.Renders(), 401u);  // the steady label was never rendered again
}

TEST(TextCacheTest, OneCacheGoingLeavesTheOthersWorking) {
  SoftwareTarget t;
  TextCache kept(t.renderer, UNDERDIG_FONT_PATH);
  ASSERT_NE(kept.Get("a", 20, 0xffffffffu), nullptr);
  {
    TextCache gone(t.renderer, UNDERDIG_FONT_PATH);
    gone.Get("b", 20, 0xffffffffu);
  }
  // Neither this text nor this size was asked for before, so the answer cannot come from a stored
  // picture.
  EXPECT_NE(kept.Get("new text", 22, 0xffffffffu), nullptr);
}

TEST(TextCacheTest, MissingFontGivesNoTextAndNoCrash) {
  SoftwareTarget t;
  TextCache cache(t.renderer, "/nonexistent/font.ttf");
  EXPECT_FALSE(cache.HasFont());
  EXPECT_EQ(cache.Get("Hello", 20, 0xffffffffu), nullptr);
}

}  // namespace underdig::sdl

namespace underdig::sdl {

TEST(TextCacheTest, MissingPixelFontFallsBackToTheSmoothOne) {
  SoftwareTarget t;
  // Fonts are tried in order. The second value is the design size; 0 marks a smooth font.
  TextCache cache(t.renderer, {TextCache::Font{"/nonexistent/pixel.ttf", 16},
                               TextCache::Font{UNDERDIG_FALLBACK_FONT_PATH, 0}});
  ASSERT_TRUE(cache.HasFont());
  EXPECT_EQ(cache.ActiveFont()->path, UNDERDIG_FALLBACK_FONT_PATH);
  EXPECT_EQ(cache.DrawnSize(31), 31);  // a smooth font takes any size
  const auto* small = cache.Get("Fuel", 20, 0xffffffffu);
  const auto* big = cache.Get("Fuel", 31, 0xffffffffu);
  ASSERT_TRUE(small && big);
  EXPECT_GT(big->height, small->height);
}

TEST(TextCacheTest, PixelFontSizesBetweenMultiplesShareOnePicture) {
  SoftwareTarget t;
  TextCache cache(t.renderer, TextCache::GameFonts());
  ASSERT_TRUE(cache.HasFont());
  // Sharing between sizes holds for a pixel font only, so the test means nothing once the smooth
  // one has stepped in.
  if (cache.ActiveFont()->designSize == 0) GTEST_SKIP() << "pixel font missing";
  const auto* a = cache.Get("Coins 12", 17, 0xffffffffu);
  ASSERT_NE(a, nullptr);
  // 17 and 31 both go down to 16 and share a picture, while 32 is drawn at exactly twice that.
  EXPECT_EQ(cache.Get("Coins 12", 31, 0xffffffffu), a);
  const auto* twice = cache.Get("Coins 12", 32, 0xffffffffu);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->width, a->width * 2);
  EXPECT_EQ(twice->height, a->height * 2);
  EXPECT_EQ(cache.Renders(), 2u);
  const auto* lines = cache.Get("one\ntwo", 16, 0xffffffffu);
  ASSERT_NE(lines, nullptr);
  EXPECT_GT(lines->height, a->height * 3 / 2);
  EXPECT_EQ(cache.Get("\n", 16, 0xffffffffu), nullptr);
}

// Layout checks measure texts in headless tests: no renderer, the same sizes.
TEST(TextCacheTest, MeasuresWhatItWouldDrawWithoutARenderer) {
  SoftwareTarget t;
  TextCache drawing(t.renderer, TextCache::GameFonts());
  TextCache measuring(nullptr, TextCache::GameFonts());
  // 16 and 48 are multiples of 16, 26 and 39 fall between, and 12 lies below the first one.
  for (int size : {12, 16, 26, 39, 48})
    for (const char* text : {"Slot 1 - Empty", "OK", "one\ntwo lines"}) {
      const auto* e = drawing.Get(text, size, 0xffffffffu);
      ASSERT_NE(e, nullptr) << text;
      const TextCache::Extent m = measuring.Measure(text, size);
      EXPECT_EQ(m.width, e->width) << text << " " << size;
      EXPECT_EQ(m.height, e->height) << text << " " << size;
    }
  EXPECT_EQ(measuring.Measure("", 20).width, 0);
  EXPECT_EQ(measuring.Renders(), 0u);
  EXPECT_EQ(measuring.Get("OK", 20, 0xffffffffu), nullptr);  // nothing to draw with
}

}  // namespace underdig::sdl
