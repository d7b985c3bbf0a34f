#include "platform/cipher.h"

#include <gtest/gtest.h>

namespace underdig {
namespace {

// Cipher texts made with openssl enc -des-cbc, key and IV both "tq7mzp2x".
struct Vector {
  const char* plain;
  const char* base64;
};

const Vector kVectors[] = {
    {"", "pFB+D9Z3TtY="},
    {"abcdefg", "6E2iFLOSVbs="},
    {"abcdefgh", "olDgE6IT853thkdPFF1A/Q=="},
    {"abcdefghi", "olDgE6IT852JItekAva6dA=="},
    {"The quick brown fox jumps over the lazy dog",
     "+pjYpasIkd1SH3DTscfjCcpCTnlQHgYNxywGhszQerm5XLHc5U4gtDB7VQL1wIX3"},
    {"k : 5 : System.Int32", "rUNRBG/cmkmP0Ip9YYMSMg3x3UTuLVYH"},
    {"Gr\xC3\xBC\xC3\x9F"
     "e \xE2\x98\xBA \xE6\x97\xA5\xE6\x9C\xAC",
     "8j6wYtVQu8bk5itbDl7XJ+2huujyjY37"},
};

TEST(CipherTest, MatchesReferenceVectorsBothWays) {
  Cipher cipher("tq7mzp2x");
  for (const Vector& v : kVectors) {
    EXPECT_EQ(cipher.EncryptToBase64(v.plain), v.base64) << v.plain;
    EXPECT_EQ(cipher.DecryptFromBase64(v.base64), std::optional<std::string>(v.plain)) << v.base64;
  }
}

TEST(CipherTest, DecryptIgnoresBlanksAndLineEnds) {
  Cipher cipher("tq7mzp2x");
  EXPECT_EQ(cipher.DecryptFromBase64(" olDgE6IT853t\r\nhkdPFF1A/Q==\n"), "abcdefgh");
}

TEST(CipherTest, AnotherKeyDoesNotDecipher) {
  // With a different key the padding check almost always fails; this vector's does.
  EXPECT_EQ(Cipher("aaaaaaaa").DecryptFromBase64("olDgE6IT853thkdPFF1A/Q=="), std::nullopt);
}

TEST(CipherTest, RejectsMalformedInput) {
  Cipher cipher("tq7mzp2x");
  const char* bad[] = {
      "olDgE6IT853thkdPFF1A/Q=",   // not whole quartets
      "olDgE6IT853thkdPFF1A/Q",    // padding missing
      "olDgE6IT8=3thkdPFF1A/Q==",  // padding inside
      "olDgE6IT853thkdPFF1A*Q==",  // outside the alphabet
      "olDgE6IT853thkdPFF1A_Q==",  // URL-safe alphabet
      "YWJjZGU=",                  // 5 bytes: not whole blocks
      "",                          // no block at all
      "jEfVHDym26s=",              // last byte 0
      "5/JrVnbHKBI=",              // ends 02 03 03
      "M+vCDuMsUW0=",              // last byte 9 > block size
  };
  for (const char* text : bad) EXPECT_EQ(cipher.DecryptFromBase64(text), std::nullopt) << text;
}

TEST(CipherTest, Base64RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  for (size_t len : {0u, 1u, 2u, 3u, 4u, 256u}) {
    std::string part = bytes.substr(0, len);
    std::string text = Cipher::Base64Encode(part);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(Cipher::Base64Decode(text), part) << len;
  }
  EXPECT_EQ(Cipher::Base64Encode("abcde"), "YWJjZGU=");
}

}  // namespace
}  // namespace underdig
