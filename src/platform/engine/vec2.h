#pragma once

#include "platform/vec2.h"

namespace underdig::engine {

// The services below the engine (input) use the same vector, so it lives
// with them; the engine and its users keep calling it engine::Vec2.
using underdig::Vec2;

}  // namespace underdig::engine
