// The enciphered parcel file. The first byte picks what the rest is: the
// file's bytes as they are (Base64, DES and padding meet whatever comes), or
// a table text that is enciphered first, so the parser behind the cipher
// is reached too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config.h"
#include "fuzz_setup.h"
#include "platform/cipher.h"
#include "world/parcel_file.h"
#include "world/parcel_file_name.h"

using namespace underdig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Setup& s = fuzz::Setup::Instance();
  s.Clear();
  const std::string name = "parcel_temp_2_m10_p0";
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  static const Cipher cipher(UNDERDIG_PARCEL_KEY);
  const std::string bytes = data[0] & 1 ? cipher.EncryptToBase64(rest) : std::string(rest);
  s.Write(ParcelFileName::Enciphered(name), bytes);
  ParcelFile file(name);
  (void)file.GetString("0_0_cellType");
  const std::string text = file.Serialize();
  // Written enciphered, it reads back the same.
  s.Clear();
  file.EnableEncryption(true);
  file.SetString("fuzz", "1");
  if (file.Flush(FileSystem::Durability::kCached)) {
    ParcelFile again(name);
    UNDERDIG_REQUIRE(again.WasReadTallybookFileEncrypted());
    UNDERDIG_REQUIRE(again.Serialize() == file.Serialize());
  }
  return 0;
}
