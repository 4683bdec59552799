#include "documents/speech.h"

#include <gtest/gtest.h>

#include <vector>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/process_state.h"
#include "platform/speech.h"
#include "platform/testing/fake_speech_engine.h"

namespace {

class SpeechTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    SetSpeechEngine(&engine);
    SetPreference(true);
  }
  void TearDown() override {
    ResetProcessState();
    SetSpeechEngine(nullptr);
    SetPreference(false);
  }
  static void SetPreference(bool on) {
    PreferencesOf(*gGlobal).SetBoolean(FindPrefKey(MakeFourCharCode("spek"))->offset, on);
  }
  FakeSpeechEngine engine;
};

TEST_F(SpeechTest, SpeakingCutsOffTheTextBeforeAndIdleReleasesAFinishedVoice) {
  ASSERT_TRUE(InitSpeech());
  EXPECT_EQ(engine.alive, 0);  // the voice of the first call only proved one can be made
  SpeakText("a, b. ");
  SpeakText("c, minus 5. ");
  EXPECT_EQ(engine.spoken, (std::vector<std::string>{"a, b. ", "c, minus 5. "}));
  EXPECT_EQ(engine.purged, 1);
  EXPECT_EQ(engine.alive, 1);
  SpeechIdle();
  EXPECT_TRUE(SpeechVoiceCurrent());
  engine.finished = true;
  SpeechIdle();
  EXPECT_FALSE(SpeechVoiceCurrent());
  EXPECT_EQ(engine.alive, 0);
}

// Speech that cannot be had is decided once and makes every call a no-op.
TEST_F(SpeechTest, UnavailableSpeechSpeaksNothing) {
  struct Case {
    const char* what;
    bool preference, engine, refuse;
  };
  for (const Case& c : {Case{"preference off", false, true, false}, Case{"no engine", true, false, false},
                        Case{"no voice to be had", true, true, true}}) {
    SCOPED_TRACE(c.what);
    ResetProcessState();
    engine.spoken.clear();
    SetPreference(c.preference);
    SetSpeechEngine(c.engine ? &engine : nullptr);
    engine.refuse = c.refuse;
    EXPECT_FALSE(InitSpeech());
    engine.refuse = false;
    SetPreference(true);
    SetSpeechEngine(&engine);
    EXPECT_FALSE(InitSpeech());  // remembered for the rest of the run
    SpeakText("nothing");
    StopSpeaking();
    EXPECT_TRUE(engine.spoken.empty());
  }
}

// Pause holds the voice and the next choice lets it go on; a new text, Stop or the voice's
// release ends the hold, and without a voice there is nothing to hold.
TEST_F(SpeechTest, PauseHoldsTheVoiceUntilResumedOrEnded) {
  EXPECT_FALSE(PauseOrResumeSpeaking());
  SpeakText("one");
  EXPECT_TRUE(PauseOrResumeSpeaking());
  EXPECT_TRUE(SpeechPaused());
  EXPECT_FALSE(PauseOrResumeSpeaking());
  EXPECT_EQ(engine.paused, 1);
  EXPECT_EQ(engine.resumed, 1);
  for (const auto& end : std::vector<void (*)()>{[] { SpeakText("two"); }, StopSpeaking, ReleaseVoice}) {
    SpeakText("three");
    ASSERT_TRUE(PauseOrResumeSpeaking());
    end();
    EXPECT_FALSE(SpeechPaused());
  }
  EXPECT_EQ(engine.resumed, 1);  // ended, not resumed
}

TEST_F(SpeechTest, StopPurgesAndReleaseDoesNot) {
  SpeakText("one");
  StopSpeaking();
  EXPECT_EQ(engine.purged, 1);
  EXPECT_FALSE(SpeechVoiceCurrent());
  SpeakText("two");
  ReleaseVoice();
  EXPECT_EQ(engine.purged, 1);
  EXPECT_EQ(engine.alive, 0);
}

}  // namespace
