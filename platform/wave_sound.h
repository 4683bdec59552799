// Reading a WAVE file: the RIFF container of uncompressed PCM sound that the program's sound
// resources are. Only what a player needs is taken: the format and the sample bytes.
//
// Layout (all numbers little-endian):
//   offset  size  field
//   0       4     "RIFF"
//   4       4     length of what follows (may overstate the bytes at hand; the chunks decide)
//   8       4     "WAVE"
//   12      ...   chunks: a four-character id, a u32 length, that many bytes, one pad byte
//                 when the length is odd
// The "fmt " chunk (at least 16 bytes): u16 format (1: PCM), u16 channels, u32 samples a
// second, u32 bytes a second, u16 bytes a frame, u16 bits a sample. The "data" chunk holds
// the frames, interleaved by channel. Other chunks are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct WaveSound {
  std::uint16_t channels = 0;       // 1 or 2
  std::uint32_t rate = 0;           // frames a second, 1000 to 192000
  std::uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed)
  std::string_view frames;          // whole frames only, inside the bytes read
  std::size_t FrameBytes() const { return std::size_t(channels) * bitsPerSample / 8; }
  std::size_t FrameCount() const { return frames.size() / FrameBytes(); }
};

// The sound the bytes hold, or none when they are not a WAVE file of 8- or 16-bit PCM in one
// or two channels (damaged, cut short, compressed, another container).
std::optional<WaveSound> ReadWaveSound(std::string_view bytes);
