// The WAVE reader over files built here: PCM of 8 and 16 bits in one or two channels, other
// chunks skipped, a part frame at the end dropped; damaged, cut short or compressed files and
// formats no player takes give no sound. The reader stays inside the bytes (fuzz target
// wave_sound_fuzz beside it).
#include "platform/wave_sound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

struct Format {
  std::uint16_t tag = 1, channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
};

std::string Chunk(const std::string& id, const std::string& body) {
  return id + Le(std::uint32_t(body.size()), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}
std::string FormatChunk(const Format& f) {
  const std::uint16_t frame = std::uint16_t(f.channels * f.bits / 8);
  return Chunk("fmt ", Le(f.tag, 2) + Le(f.channels, 2) + Le(f.rate, 4) + Le(f.rate * frame, 4) + Le(frame, 2) +
                           Le(f.bits, 2));
}
std::string Riff(const std::string& chunks) { return "RIFF" + Le(std::uint32_t(chunks.size() + 4), 4) + "WAVE" + chunks; }
std::string Wave(const Format& f, const std::string& frames) { return Riff(FormatChunk(f) + Chunk("data", frames)); }

TEST(WaveSoundTest, PcmSoundsGiveTheirFormatAndWholeFrames) {
  const std::string frames16(400, '\x11');
  struct Case {
    const char* what;
    std::string bytes;
    std::uint16_t channels, bits;
    std::uint32_t rate;
    std::size_t frameCount;
  } cases[] = {
      {"mono 16-bit", Wave({}, frames16), 1, 16, 22050, 200},
      {"stereo 8-bit", Wave({1, 2, 11025, 8}, std::string(64, '\x80')), 2, 8, 11025, 32},
      {"a list chunk first, of odd length", Riff(FormatChunk({}) + Chunk("LIST", "abc") + Chunk("data", frames16)), 1,
       16, 22050, 200},
      {"a part frame at the end", Wave({1, 2, 8000, 16}, std::string(10, '\0')), 2, 16, 8000, 2},
      {"the last pad byte missing", Riff(FormatChunk({1, 1, 8000, 8}) + "data" + Le(3, 4) + "abc"), 1, 8, 8000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WaveSound> sound = ReadWaveSound(c.bytes);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, c.channels);
    EXPECT_EQ(sound->bitsPerSample, c.bits);
    EXPECT_EQ(sound->rate, c.rate);
    EXPECT_EQ(sound->FrameCount(), c.frameCount);
    EXPECT_EQ(sound->frames.size(), c.frameCount * sound->FrameBytes());
  }
}

TEST(WaveSoundTest, DamagedOrUnplayableFilesGiveNoSound) {
  const std::string good = Wave({}, std::string(40, '\x01'));
  const std::string cases[] = {
      "",
      good.substr(0, 11),
      "RIFX" + good.substr(4),
      good.substr(0, 8) + "AVI " + good.substr(12),
      good.substr(0, good.size() - 5),                             // the data chunk cut short
      Riff(Chunk("data", std::string(8, '\0'))),                   // no format
      Riff(FormatChunk({})),                                       // no data
      Wave({3, 1, 22050, 32}, std::string(8, '\0')),               // floating point samples
      Wave({1, 1, 22050, 24}, std::string(9, '\0')),               // 24-bit
      Wave({1, 3, 22050, 16}, std::string(12, '\0')),              // three channels
      Wave({1, 1, 0, 16}, std::string(4, '\0')),                   // no rate
      Riff(Chunk("fmt ", std::string(14, '\x01')) + Chunk("data", "ab")),  // a format too short
      Riff("data" + Le(0xFFFFFFF0u, 4) + "ab"),                    // a length past the end
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FALSE(ReadWaveSound(cases[i])) << "case " << i;
}

}  // namespace
