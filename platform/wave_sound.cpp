/*
 * Checks the file header, then walks the chunks once, noting the format fields and a view of the
 * samples. Value ranges are checked after the walk, so the two chunks may come in either order.
 * The samples are not copied: the result is good only while the caller's bytes live.
 */
#include "platform/wave_sound.h"

namespace {

// The caller makes sure four bytes are there. The uint8_t step keeps a byte of 0x80 or more from
// sign-extending.
std::uint32_t U32(std::string_view bytes, std::size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}
std::uint16_t U16(std::string_view bytes, std::size_t at) {
  return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
}

constexpr std::size_t kHeaderSize = 12, kChunkHeaderSize = 8, kLeastFormatSize = 16;
constexpr std::uint16_t kPcmFormat = 1;

}  // namespace

std::optional<WaveSound> ReadWaveSound(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return std::nullopt;
  WaveSound sound;
  bool haveFormat = false, haveData = false;
  std::size_t at = kHeaderSize;
  // at never exceeds the size here, so the unsigned subtraction can't wrap.
  while (bytes.size() - at >= kChunkHeaderSize) {
    const std::string_view id = bytes.substr(at, 4);
    const std::size_t length = U32(bytes, at + 4);
    at += kChunkHeaderSize;
    if (length > bytes.size() - at) return std::nullopt;  // a chunk cut short
    if (id == "fmt ") {
      if (length < kLeastFormatSize || U16(bytes, at) != kPcmFormat) return std::nullopt;
      sound.channels = U16(bytes, at + 2);
      sound.rate = U32(bytes, at + 4);
      sound.bitsPerSample = U16(bytes, at + 14);
      haveFormat = true;
    } else if (id == "data") {
      sound.frames = bytes.substr(at, length);
      haveData = true;
    }
    at += length + (length & 1);
    if (at > bytes.size()) break;  // the pad byte of the last chunk may be missing
  }
  if (!haveFormat || !haveData) return std::nullopt;
  // Must precede FrameCount, which divides by FrameBytes: zero channels or bits would make that
  // zero.
  if (sound.channels < 1 || sound.channels > 2 || (sound.bitsPerSample != 8 && sound.bitsPerSample != 16) ||
      sound.rate < 1000 || sound.rate > 192000)
    return std::nullopt;
  // Stereo 16-bit frames take 4 bytes, so 10 bytes keep 2 frames, 8 bytes.
  sound.frames = sound.frames.substr(0, sound.FrameCount() * sound.FrameBytes());
  return sound;
}
