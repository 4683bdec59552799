#include "foundation/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::int8_t kNotBase64 = -1;

constexpr std::array<std::int8_t, 256> MakeBase64Values() {
  std::array<std::int8_t, 256> values{};
  for (auto& value : values) value = kNotBase64;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kBase64Values = MakeBase64Values();

// The value of a hexadecimal digit; the character's top bit is ignored and any other
// character counts as 0.
std::uint8_t HexValue(char c) {
  unsigned char low = static_cast<unsigned char>(c) & 0x7F;
  if (low >= '0' && low <= '9') return low - '0';
  if (low >= 'A' && low <= 'F') return low - 'A' + 10;
  if (low >= 'a' && low <= 'f') return low - 'a' + 10;
  return 0;
}

// Decodes base64 from text[0..length) into at most capacity bytes of output.
std::size_t DecodeBase64(const char* text, std::size_t length, std::uint8_t* output, std::size_t capacity) {
  std::size_t at = 0;
  while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
  std::size_t written = 0;
  std::uint32_t bits = 0;
  int bitCount = 0;
  for (; at < length && written < capacity; ++at) {
    std::int8_t value = kBase64Values[static_cast<unsigned char>(text[at])];
    if (value == kNotBase64) break;
    bits = (bits << 6) | std::uint32_t(value);
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      output[written++] = static_cast<std::uint8_t>(bits >> bitCount);
      bits &= (1u << bitCount) - 1;
    }
  }
  return written;
}

}  // namespace

std::size_t Base64EncodeBytes(const void* bytes, std::size_t count, char* output) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  char* out = output;
  std::size_t at = 0;
  for (; at + 3 <= count; at += 3) {
    std::uint32_t group = (std::uint32_t(in[at]) << 16) | (std::uint32_t(in[at + 1]) << 8) | in[at + 2];
    *out++ = kBase64Alphabet[group >> 18];
    *out++ = kBase64Alphabet[(group >> 12) & 63];
    *out++ = kBase64Alphabet[(group >> 6) & 63];
    *out++ = kBase64Alphabet[group & 63];
  }
  std::size_t rest = count - at;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t(in[at]) << 16;
    if (rest == 2) group |= std::uint32_t(in[at + 1]) << 8;
    *out++ = kBase64Alphabet[group >> 18];
    *out++ = kBase64Alphabet[(group >> 12) & 63];
    *out++ = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    *out++ = '=';
  }
  return static_cast<std::size_t>(out - output);
}

std::string Base64EncodeString(const void* bytes, std::size_t count) {
  std::string text((count + 2) / 3 * 4, '\0');
  text.resize(Base64EncodeBytes(bytes, count, text.data()));
  return text;
}

std::string Base64EncodeString(const std::string& bytes) { return Base64EncodeString(bytes.data(), bytes.size()); }

std::size_t Base64DecodeBytes(const char* text, void* output, std::size_t capacity) {
  return DecodeBase64(text, std::strlen(text), static_cast<std::uint8_t*>(output), capacity);
}

std::string Base64DecodeString(const char* text, std::size_t length) {
  std::string bytes(length + 2, '\0');
  bytes.resize(DecodeBase64(text, length, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

std::string HexEncodeBytes(const void* bytes, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::string text(count * 2, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    text[2 * i] = kHexDigits[in[i] >> 4];
    text[2 * i + 1] = kHexDigits[in[i] & 15];
  }
  return text;
}

void HexDecodeBytes(const char* text, std::size_t count, void* output) {
  auto* out = static_cast<std::uint8_t*>(output);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<std::uint8_t>((HexValue(text[2 * i]) << 4) | HexValue(text[2 * i + 1]));
}

std::string HexToString(const char* text) {
  std::string bytes(std::strlen(text) / 2, '\0');
  HexDecodeBytes(text, bytes.size(), bytes.data());
  return bytes;
}
