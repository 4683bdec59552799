// The speech-dispatcher engine through the service's real client library, against a
// stand-in service on a private socket: a voice's text reaches the service, the service's
// end notice finishes the voice, Purge cancels; no service, no voice.
#include "platform/speech_dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/testing/fake_speech_service.h"

// The client library keeps the spawn reports it writes into a failed open's error, two
// strings for each open without a service ("Autospawn disabled", "Autospawn failed..."):
// not the program's to free. The leak checker leaves exactly those, and takes whole stacks
// so that it sees the library's frame.
extern "C" const char* __lsan_default_suppressions() { return "leak:spd_open2\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

namespace {

template <typename Done>
bool Within(std::chrono::seconds time, Done done) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class SpeechDispatcherTest : public testing::Test {
 protected:
  void TearDown() override { unsetenv("SPEECHD_ADDRESS"); }
};

TEST_F(SpeechDispatcherTest, AVoiceSpeaksThroughTheServiceAndFinishesWhenItSaysSo) {
  speech_test::FakeSpeechService service;
  setenv("SPEECHD_ADDRESS", service.Address().c_str(), 1);
  std::unique_ptr<SpeechVoice> voice = SpeechDispatcherEngine().MakeVoice();
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(voice->Speak("a, b. c, minus 5. "));
  EXPECT_EQ(service.Spoken(), std::vector<std::string>{"a, b. c, minus 5. "});
  EXPECT_FALSE(voice->Finished());
  service.FinishSpeaking();
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return voice->Finished(); }));
  voice->Purge();
  EXPECT_TRUE(Within(std::chrono::seconds(10), [&] { return service.Cancels() == 1; }));
}

TEST_F(SpeechDispatcherTest, NoServiceNoVoice) {
  // A socket nobody listens on, and no service program to start.
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/speechd.sock", 1);
  EXPECT_EQ(SpeechDispatcherEngine().MakeVoice(), nullptr);
}

}  // namespace
