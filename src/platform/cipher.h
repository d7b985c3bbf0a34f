#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace underdig {

// DES in CBC mode with PKCS7 padding, key and initialisation vector the same
// 8 bytes, wrapped in standard Base64 (with "=" padding, no line breaks).
// The form of enciphered parcel files.
class Cipher {
 public:
  // keyText: exactly 8 ASCII characters.
  explicit Cipher(std::string_view keyText);

  std::string EncryptToBase64(std::string_view plain) const;
  // No value when the text is not Base64, not whole blocks, or the padding is wrong.
  // Blanks and line ends in the text are ignored.
  std::optional<std::string> DecryptFromBase64(std::string_view base64) const;

  static std::string Base64Encode(std::string_view bytes);
  static std::optional<std::string> Base64Decode(std::string_view text);

 private:
  unsigned char key_[8];
};

}  // namespace underdig
