// The "Password Required" window on the headless UI port: what it asks, what it hands to
// the opener, and the open of a single-password document through it.
#include "documents/password_required.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "platform/ui_port.h"
#include "storage/special_folders.h"

namespace {

TEST(PasswordRequiredWindow, AsksOnceWithItsPromptAndHandsOverTheAnswer) {
  TheHeadlessUIPort().Reset();
  LoginWindowResult result;
  result.password = "left over";
  EXPECT_FALSE(RunPasswordRequiredWindow("Books", result)) << "nobody answers: Cancel";
  EXPECT_EQ(result.password, "");

  // At most 29 characters, counted as characters; the save box goes to the opener.
  const std::string typed = std::string(28, 'x') + "\xC3\xA9" "tail";
  TheHeadlessUIPort().QueuePassword({typed, true});
  SetPasswordRequiredPrompt("Type the password of Books:");
  ASSERT_TRUE(RunPasswordRequiredWindow("Books", result));
  EXPECT_EQ(result.password, std::string(28, 'x') + "\xC3\xA9");
  EXPECT_TRUE(result.saveCredential);
  TheHeadlessUIPort().QueuePassword({"b", false});
  ASSERT_TRUE(RunPasswordRequiredWindow("Books", result));
  EXPECT_FALSE(result.saveCredential);

  const auto& asked = TheHeadlessUIPort().PasswordRequests();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].title, "Password Required");
  EXPECT_EQ(asked[0].prompt, "Please type the password for this file:");
  EXPECT_EQ(asked[1].prompt, "Type the password of Books:");
  EXPECT_EQ(asked[2].prompt, "Please type the password for this file:") << "the prompt serves one window";
  EXPECT_EQ(asked[0].maximum, kPasswordRequiredMaximum);
  EXPECT_EQ(asked[0].saveBox, "Add to Keychain");
}

using document_test::DocumentTest;

// A windowed open of a document with a single password: the window's answer opens it,
// and "Add to Keychain" saves the password for the next open.
class PasswordRequiredOpenTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    InstallPasswordRequiredWindow();
    gGlobal->SetText("password_hash", DocumentPasswordDigest("Sesame"));
  }
  void TearDown() override {
    HeadlessFlag = true;
    CCredentialStore(CredentialsFilePath())
        .DeleteCredential(CredentialTarget("Brantovale User", DocumentFileSpec.GetNameString()));
    ResetLoginState();
    DocumentTest::TearDown();
  }
  static int TryLogin() {
    HeadlessFlag = false;
    try {
      const int level = LoginToDocument();
      HeadlessFlag = true;
      return level;
    } catch (const Exception&) {
      HeadlessFlag = true;
      return -1;
    }
  }
};

TEST_F(PasswordRequiredOpenTest, TheWindowsAnswerOpensAndCanBeSaved) {
  TheHeadlessUIPort().QueuePassword({"wrong", false});
  EXPECT_EQ(TryLogin(), -1);
  TheHeadlessUIPort().QueuePassword({"sesame", true});
  EXPECT_EQ(TryLogin(), 5);
  std::string saved;
  EXPECT_EQ(CCredentialStore(CredentialsFilePath())
                .ReadCredential(CredentialTarget("Brantovale User", DocumentFileSpec.GetNameString()), &saved),
            0);
  EXPECT_EQ(saved, "sesame");
}

}  // namespace
