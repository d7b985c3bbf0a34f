#pragma once
#include "platform/engine/sprite.h"

// Small pictures of life in the world: dust and a collecting flash.
namespace underdig::art {

// Dust trickling down, frame 0..kDustFrames-1 of a loop: grey-brown specks
// near the top that spread and thin out further down. 16 x 16, drawn from
// the top edge down, so a pivot at the top puts it right under a cell.
inline constexpr int kDustFrames = 3;
engine::Image Dust(int frame);
// A four-pointed glint, bright in the middle, for a mineral taken in.
engine::Image Flash();

}  // namespace underdig::art
