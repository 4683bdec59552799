// The espeak-ng engine through the real program: a text is written as a WAV that is the
// program's own rendering of that text (run again by hand as the oracle), a text that
// looks like an option is still spoken, a cut-off voice is finished, and a missing
// program makes no voice.
#include "platform/espeak_speech.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/external_process.h"

namespace {

bool WaitFinished(SpeechVoice& voice) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!voice.Finished()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class EspeakSpeechTest : public testing::Test {
 protected:
  void SetUp() override {
    if (FindProgramOnPath("espeak-ng").empty()) GTEST_SKIP() << "espeak-ng is not installed";
    char pattern[] = "/tmp/espeak-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  std::string folder;
};

TEST_F(EspeakSpeechTest, EachTextBecomesTheProgramsOwnWave) {
  CEspeakSpeech engine("espeak-ng", folder);
  for (const char* text : {"Widget Sales, 4000. ", "-5"}) {
    std::unique_ptr<SpeechVoice> voice = engine.MakeVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->Speak(text));
    ASSERT_TRUE(WaitFinished(*voice)) << text;
  }
  ASSERT_EQ(engine.Spoken(), (std::vector<std::string>{"Widget Sales, 4000. ", "-5"}));
  ASSERT_EQ(engine.Waves().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string oracle = folder + "/oracle.wav";
    ASSERT_TRUE(RunProcessCaptureOutput({FindProgramOnPath("espeak-ng"), "-w", oracle, "--", engine.Spoken()[i]}).started);
    const std::string made = Bytes(engine.Waves()[i]);
    EXPECT_EQ(made.substr(0, 4), "RIFF") << engine.Waves()[i];
    EXPECT_GT(made.size(), 1000u);
    EXPECT_EQ(made, Bytes(oracle)) << "not what the program says for " << engine.Spoken()[i];
  }
}

TEST_F(EspeakSpeechTest, APurgedVoiceIsFinishedAndAMissingProgramMakesNoVoice) {
  CEspeakSpeech engine("espeak-ng", folder);
  std::unique_ptr<SpeechVoice> voice = engine.MakeVoice();
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(voice->Finished()) << "nothing given yet";
  ASSERT_TRUE(voice->Speak(std::string(2000, 'a') + " long text"));
  voice->Purge();
  EXPECT_TRUE(WaitFinished(*voice));
  EXPECT_EQ(CEspeakSpeech("no-such-speech-program").MakeVoice(), nullptr);
  EXPECT_EQ(CEspeakSpeech(folder + "/not-here").MakeVoice(), nullptr);
}

}  // namespace
