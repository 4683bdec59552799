// The program's sounds through a recording player: a carried sound reaches the player with
// its bytes, none in a run without windows or for a sound not carried; "All Sound Effects"
// off silences the effects; the reconciliation's tick and untick sounds follow their own two
// preferences, which the switch turns over one at a time.
#include "documents/sounds.h"

#include <gtest/gtest.h>

#include <vector>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "platform/embedded_resources.h"
#include "platform/testing/recording_sound_player.h"

namespace {

const unsigned char kTick[] = "RIFF tick", kUntick[] = "RIFF untick, longer";

class SoundsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegisterEmbeddedResource("WAVE", kMarkSound, kTick, sizeof kTick);
    RegisterEmbeddedResource("WAVE", kUnmarkSound, kUntick, sizeof kUntick);
    for (const char* key : {"sile", "clik", "unck"}) saved.push_back(Byte(key));
  }
  void TearDown() override {
    int i = 0;
    for (const char* key : {"sile", "clik", "unck"}) Byte(key) = saved[std::size_t(i++)];
    SetHeadlessFlag(false);
  }
  static unsigned char& Byte(const char* key) {
    const PrefKeyInfo* info =
        FindPrefKey(FourCharCode(std::uint32_t(std::uint8_t(key[0])) << 24 | std::uint32_t(std::uint8_t(key[1])) << 16 |
                                 std::uint32_t(std::uint8_t(key[2])) << 8 | std::uint8_t(key[3])));
    return PreferencesOf(*gGlobal).Bytes()[info->offset];
  }
  std::vector<unsigned char> saved;
  RecordingSoundPlayerScope scope;
};

TEST_F(SoundsTest, ACarriedSoundReachesThePlayerInAWindowedRunOnly) {
  PlaySoundResource(kMarkSound);
  PlaySoundResource(kUnmarkSound);
  PlaySoundResource(4321);  // not carried: logged, nothing played
  SetHeadlessFlag(true);
  PlaySoundResource(kMarkSound);
  EXPECT_EQ(scope.player.played, (std::vector<std::int32_t>{kMarkSound, kUnmarkSound}));
  EXPECT_EQ(scope.player.sizes, (std::vector<std::size_t>{sizeof kTick, sizeof kUntick}));
}

TEST_F(SoundsTest, ThePreferencesDecideWhichSoundsAreHeard) {
  struct Case {
    unsigned char silent, click, unclick;
    std::vector<std::int32_t> heard;  // effect 128, tick, untick
  } cases[] = {
      {0, 0, 0, {kMarkSound}},
      {1, 0, 0, {}},
      {0, 1, 0, {kMarkSound, kMarkSound}},
      {0, 0, 1, {kMarkSound, kUnmarkSound}},
      {1, 1, 1, {kMarkSound, kUnmarkSound}},  // the reconciliation's sounds have their own switches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.silent) << int(c.click) << int(c.unclick));
    Byte("sile") = c.silent;
    Byte("clik") = c.click;
    Byte("unck") = c.unclick;
    scope.player.played.clear();
    EXPECT_EQ(SoundEffectsOn(), c.silent == 0);
    PlaySoundEffect(kMarkSound);
    PlayReconciliationSound(true);
    PlayReconciliationSound(false);
    EXPECT_EQ(scope.player.played, c.heard);
  }
}

TEST_F(SoundsTest, TheSwitchTurnsOverOneReconciliationSound) {
  Byte("clik") = 0;
  Byte("unck") = 1;
  SwitchReconciliationSound(true);
  EXPECT_TRUE(ReconciliationSoundOn(true));
  EXPECT_TRUE(ReconciliationSoundOn(false));
  SwitchReconciliationSound(false);
  EXPECT_TRUE(ReconciliationSoundOn(true));
  EXPECT_FALSE(ReconciliationSoundOn(false));
  SwitchReconciliationSound(true);
  EXPECT_FALSE(ReconciliationSoundOn(true));
}

}  // namespace
