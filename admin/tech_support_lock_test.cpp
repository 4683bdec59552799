// The technical-support lock: the marker file against the kept digest (never without
// one), the challenge's response, and the capped wait after wrong answers.
#include "admin/tech_support_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/app_flags.h"
#include "foundation/digest.h"
#include "platform/credential_store.h"
#include "platform/testing/run_tool.h"

namespace {

// The folder has a fixed name and is not emptied, so files from an earlier run may still be there;
// the tests delete their own file first.
std::string ScratchHome() {
  const auto folder = std::filesystem::temp_directory_path() / "support-home";
  std::filesystem::create_directories(folder);
  return folder.string();
}

TEST(TechSupportLock, MarkerFileOpensOnlyWithTheKeptDigest) {
  const std::string home = ScratchHome();
  std::filesystem::remove(home + "/" + kDeveloperMarkerName);
  TechSupportSecrets secrets{MD5Hex("maker's machine"), ""};
  EXPECT_FALSE(IsDeveloperMachine(home, secrets)) << "no marker file";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next check reads it.
  std::ofstream(home + "/" + kDeveloperMarkerName, std::ios::binary) << "maker's machine";
  EXPECT_TRUE(IsDeveloperMachine(home, secrets));
  EXPECT_FALSE(IsDeveloperMachine(home, TechSupportSecrets{})) << "no digest kept: nothing built in opens it";
  // The marker file is still present here, but its contents do not have the digest of an empty
  // text.
  EXPECT_FALSE(IsDeveloperMachine(home, TechSupportSecrets{MD5Hex(""), ""}));
}

TEST(TechSupportLock, SecretsComeFromTheCredentialStore) {
  const std::string path = ScratchHome() + "/credentials";
  std::filesystem::remove(path);
  EXPECT_TRUE(ReadTechSupportSecrets(path).responseKey.empty());
  ASSERT_EQ(CCredentialStore(path).StoreCredential(kTechSupportKeyTarget, "support key"), 0);
  // A new store object reads the key back from the path, so the value must have reached the file.
  EXPECT_EQ(ReadTechSupportSecrets(path).responseKey, "support key");
  HeadlessFlag = true;
  EXPECT_FALSE(RequireTechSupportAuth()) << "headless, no developer machine";
}

TEST(TechSupportLock, ResponseIsTheKeyedDigestOfTheChallenge) {
  EXPECT_EQ(ExpectedTechSupportResponse("123456", ""), -1);
  const std::int32_t response = ExpectedTechSupportResponse("123456", "support key");
  ASSERT_GE(response, 0);
  EXPECT_LT(response, 1000000);
  // The same function as support staff compute it with openssl.
  const auto mac = RunOracle({"sh", "-c", "printf 123456 | openssl dgst -sha256 -hmac 'support key' -r"});
  if (!mac) GTEST_SKIP() << "openssl is not installed";
  // The -r output begins with the digest in hexadecimal, so its first eight digits are the four
  // bytes the function reads, high byte first.
  EXPECT_EQ(std::int32_t(std::stoul(mac->substr(0, 8), nullptr, 16) % 1000000), response);
  EXPECT_EQ(TechSupportChallenge(999999, 2), 1);
}

TEST(TechSupportLock, WrongAnswersWaitLongerUpToAMinute) {
  CTechSupportChallenge exchange(4242, "support key");
  EXPECT_FALSE(CTechSupportChallenge::ResponseComplete("12345"));
  EXPECT_FALSE(CTechSupportChallenge::ResponseComplete("1234567"));
  char right[8];
  // Answer accepts exactly six characters, so a smaller number needs its leading zeros.
  std::snprintf(right, sizeof right, "%06d", ExpectedTechSupportResponse("4242", "support key"));
  // The wrong text differs from the right one in its first digit whatever the response is.
  const std::string wrong = right[0] == '9' ? "000000" : "999999";
  const int waits[] = {60, 120, 240};
  for (int wait : waits) {
    EXPECT_FALSE(exchange.Answer(wrong));
    EXPECT_EQ(exchange.WaitTicks(), wait);
  }
  // From 240 the wait goes 480, 960, 1920, 3600, so the limit is reached on the fourth turn and
  // the other six show that it holds.
  for (int i = 0; i < 10; ++i) exchange.Answer(wrong);
  EXPECT_EQ(exchange.WaitTicks(), 3600);
  // Earlier wrong answers lengthen the wait but do not stop a right one from being accepted.
  EXPECT_TRUE(exchange.Answer(right));
  EXPECT_FALSE(CTechSupportChallenge(4242, "").Answer(right)) << "no key kept";
}

}  // namespace
