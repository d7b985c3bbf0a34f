/*
 * Enciphers text to Base64 and back with nettle's DES. Encrypting pads, enciphers and encodes;
 * decrypting undoes these in reverse and gives no value at the first step that fails. The object
 * holds just the key bytes, and each call builds its own DES context and vector from them.
 */
#include "platform/cipher.h"

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>

namespace underdig {
namespace {

constexpr size_t kBlock = DES_BLOCK_SIZE;

void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

Cipher::Cipher(std::string_view keyText) {
  // Clearing first leaves zeros after a key text shorter than 8 bytes; a longer one is cut to 8.
  std::memset(key_, 0, sizeof key_);
  std::memcpy(key_, keyText.data(), keyText.size() < sizeof key_ ? keyText.size() : sizeof key_);
}

std::string Cipher::EncryptToBase64(std::string_view plain) const {
  des_ctx ctx;
  des_set_key(&ctx, key_);  // weak keys are not refused: the key is a fixed setting
  // Between 1 and 8: 13 bytes get 3 more, and 16 get a whole block of 8, so the last byte can
  // always tell how much to remove.
  const size_t pad = kBlock - plain.size() % kBlock;
  std::string buf(plain);
  buf.append(pad, static_cast<char>(pad));
  // nettle updates the vector as it goes, so it works on a copy and key_ stays unchanged.
  uint8_t iv[kBlock];
  std::memcpy(iv, key_, kBlock);
  auto* data = reinterpret_cast<uint8_t*>(buf.data());
  cbc_encrypt(&ctx, EncryptBlocks, kBlock, iv, buf.size(), data, data);
  return Base64Encode(buf);
}

std::optional<std::string> Cipher::DecryptFromBase64(std::string_view base64) const {
  std::optional<std::string> bytes = Base64Decode(base64);
  // Padding makes even an empty text one full block, so empty input is refused, and back() below
  // has a byte to read.
  if (!bytes || bytes->empty() || bytes->size() % kBlock != 0) return std::nullopt;
  des_ctx ctx;
  des_set_key(&ctx, key_);
  uint8_t iv[kBlock];
  std::memcpy(iv, key_, kBlock);
  auto* data = reinterpret_cast<uint8_t*>(bytes->data());
  cbc_decrypt(&ctx, DecryptBlocks, kBlock, iv, bytes->size(), data, data);
  const auto pad = static_cast<unsigned char>(bytes->back());
  if (pad < 1 || pad > kBlock) return std::nullopt;
  for (size_t i = bytes->size() - pad; i < bytes->size(); ++i) {
    if (static_cast<unsigned char>((*bytes)[i]) != pad) return std::nullopt;
  }
  bytes->erase(bytes->end() - pad, bytes->end());
  return bytes;
}

std::string Cipher::Base64Encode(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
  return out;
}

std::optional<std::string> Cipher::Base64Decode(std::string_view text) {
  // nettle's decoder is lenient about padding; insist on the strict form
  // (whole quartets, "=" only at the very end) before handing it over.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (!IsBlank(c)) clean.push_back(c);
  }
  if (clean.size() % 4 != 0) return std::nullopt;
  // At most two "=" count as padding; a third is left for the loop below, which refuses it. "QQ=="
  // passes with padding 2, "Q===" fails at index 1.
  size_t padding = 0;
  while (padding < 2 && padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i < clean.size() - padding; ++i) {
    if (!IsAlphabet(clean[i])) return std::nullopt;
  }
  std::string out(BASE64_DECODE_LENGTH(clean.size()), '\0');
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  size_t length = out.size();
  if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(out.data()), clean.size(),
                            clean.data()) ||
      !base64_decode_final(&ctx)) {
    return std::nullopt;
  }
  // The buffer was sized for the largest possible result; "QQ==" reserves 3 bytes and keeps 1.
  out.resize(length);
  return out;
}

}  // namespace underdig
