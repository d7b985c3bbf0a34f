// The replay reader: whatever a file holds, reading must not crash, and a
// replay it accepts is written and read back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/replay.h"

using namespace underdig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto replay = Replay::Read(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!replay) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string text = replay->Write();
  const auto again = Replay::Read(text, error);
  if (!again || again->Write() != text || again->FrameCount() != replay->FrameCount()) std::abort();
  return 0;
}
