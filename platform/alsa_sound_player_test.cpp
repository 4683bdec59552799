// The ALSA player through the real client library: on the "null" device a sound is written
// whole and the next one after it; a newer sound cuts the playing one off (the "file" device
// into a pipe the test reads when it chooses); without a device
// every sound fails quietly and the failure notice comes once; bytes that are not a WAVE
// sound fail the same way.
#include "platform/alsa_sound_player.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Le(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// A mono 16-bit sound of that many frames at 8000 a second, each frame the sample's two bytes.
std::string Sound(std::uint32_t frames, const std::string& sample = std::string(2, '\0')) {
  const std::string format = Le(1, 2) + Le(1, 2) + Le(8000, 4) + Le(16000, 4) + Le(2, 2) + Le(16, 2);
  const std::string chunks = "fmt " + Le(16, 4) + format + "data" + Le(frames * 2, 4);
  std::string data;
  for (std::uint32_t i = 0; i < frames; ++i) data += sample;
  return "RIFF" + Le(std::uint32_t(chunks.size() + data.size() + 4), 4) + "WAVE" + chunks + data;
}

TEST(AlsaSoundPlayerTest, TheNullDeviceTakesEverySoundWhole) {
  const std::string first = Sound(400), second = Sound(120);
  std::vector<std::string> notices;
  AlsaSoundPlayer player("null", [&](const std::string& reason) { notices.push_back(reason); });
  player.Play(128, first);
  player.WaitUntilQuiet();
  EXPECT_EQ(player.FramesPlayed(), 400u);
  player.Play(129, second);
  player.WaitUntilQuiet();
  EXPECT_EQ(player.FramesPlayed(), 520u);
  EXPECT_EQ(player.Failures(), 0u);
  EXPECT_TRUE(notices.empty());
}

// The "file" device writes into a pipe that is read only when the test says: the long sound
// (of zeros) stalls once the pipe is full, the short one (of "ab") is asked for, and once the
// pipe is read the long one stops at its next slice and the short one is played whole.
TEST(AlsaSoundPlayerTest, ANewerSoundCutsTheOnePlayingOff) {
  char folder[] = "/tmp/bv_alsa_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string pipe = std::string(folder) + "/device";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The test holds the pipe open from first to last, for reading and with a writing end of
  // its own: a player's open never waits for a reader, its writes never meet a pipe without
  // one, and a player's close is never the pipe's end.
  const int readEnd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(readEnd, 0);
  const int keptWriteEnd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(keptWriteEnd, 0);
  std::atomic<bool> read{false}, stop{false};
  std::string heard;  // what went through the pipe, read by the reader alone until joined
  std::thread reader([&] {
    while (!read) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    char buffer[4096];
    for (;;) {
      // Once stop is seen every byte written is in the pipe: one more drain takes them all.
      const bool last = stop;
      for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) heard.append(buffer, std::size_t(n));
      if (last) break;
      pollfd ready{readEnd, POLLIN, 0};
      poll(&ready, 1, 5);
    }
  });
  constexpr std::uint32_t kLong = 8000 * 20, kShort = 80;
  std::size_t played = 0;
  const std::string longSound = Sound(kLong), shortSound = Sound(kShort, "ab");
  {
    AlsaSoundPlayer player("file:FILE=" + pipe + ",FORMAT=raw");
    player.Play(131, longSound);
    while (player.FramesPlayed() == 0 && player.Failures() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    player.Play(128, shortSound);
    read = true;
    player.WaitUntilQuiet();
    EXPECT_EQ(player.Failures(), 0u);
    EXPECT_LT(player.FramesPlayed(), kLong) << "the long sound stopped before its end";
    played = player.FramesPlayed();
  }
  stop = true;
  reader.join();
  close(keptWriteEnd);
  close(readEnd);
  unlink(pipe.c_str());
  rmdir(folder);
  ASSERT_GT(heard.size(), kShort * 2);
  EXPECT_LT(heard.size(), kLong * 2);
  const std::string shortFrames = shortSound.substr(shortSound.size() - kShort * 2);
  EXPECT_NE(heard.find(shortFrames), std::string::npos)
      << "the short sound played whole; heard " << heard.size() << ", frames " << played;
}

TEST(AlsaSoundPlayerTest, WithoutADeviceSoundsFailQuietlyAndTheNoticeComesOnce) {
  const std::string sound = Sound(100);
  std::vector<std::string> notices;
  AlsaSoundPlayer player("brantovale_no_such_device", [&](const std::string& reason) { notices.push_back(reason); });
  for (int i = 0; i < 3; ++i) {
    player.Play(128, sound);
    player.WaitUntilQuiet();
  }
  EXPECT_EQ(player.Failures(), 3u);
  EXPECT_EQ(player.FramesPlayed(), 0u);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("brantovale_no_such_device"), std::string::npos) << notices[0];

  AlsaSoundPlayer nullPlayer("null", [&](const std::string& reason) { notices.push_back(reason); });
  nullPlayer.Play(130, "RIFF and nothing more");
  nullPlayer.WaitUntilQuiet();
  EXPECT_EQ(nullPlayer.Failures(), 1u);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[1].find("not a WAVE"), std::string::npos) << notices[1];
}

}  // namespace
