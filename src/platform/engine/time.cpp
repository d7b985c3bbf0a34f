/*
 * Defines the shared frame clock, zero until the first frame.
 */
#include "platform/engine/time.h"

namespace underdig::engine {

float Time::deltaTime = 0;
float Time::time = 0;
long Time::frameCount = 0;

}  // namespace underdig::engine
