/*
 * Repacks 0xRRGGBBAA pixels as 0xAARRGGBB by rotating each one right by eight bits: 0x11223344
 * becomes 0x44112233, alpha moving to the top.
 */
#include "platform/sdl/argb_page.h"

#include "platform/image.h"

namespace underdig::sdl {

ArgbPage ArgbPage::Of(const Image& image) {
  ArgbPage page;
  page.width = image.width;
  page.height = image.height;
  page.pixels.resize(image.pixels.size());
  for (size_t i = 0; i < page.pixels.size(); ++i) {
    const std::uint32_t p = image.pixels[i];
    page.pixels[i] = (p >> 8) | (p << 24);
  }
  return page;
}

}  // namespace underdig::sdl
