// The plain parcel file: whatever a file holds, loading it must not crash,
// and what the table holds then is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_setup.h"
#include "world/parcel_file.h"
#include "world/parcel_file_name.h"

using namespace underdig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Setup& s = fuzz::Setup::Instance();
  s.Clear();
  const std::string name = "parcel_game_1_p0_m10";
  s.Write(ParcelFileName::Plain(name), std::string_view(reinterpret_cast<const char*>(data), size));
  ParcelFile file(name);
  for (const char* key : {"0_0_cellType", "0_0_fHealth", "9_9_bRevealed", "x"}) {
    (void)file.HasKey(key);
    (void)file.GetString(key);
  }
  const std::string text = file.Serialize();
  s.Clear();
  s.Write(ParcelFileName::Plain(name), text);
  ParcelFile again(name);
  // A load drops one final line end of the file; only the name of a type
  // the game does not know can end the text with one, and loses it.
  auto body = [](std::string t) {
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  };
  UNDERDIG_REQUIRE(again.Count() == file.Count());
  UNDERDIG_REQUIRE(body(again.Serialize()) == body(text));
  return 0;
}
