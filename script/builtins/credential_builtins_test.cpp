// The script secrets, the activity-log memo and the diagnostic switches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/global_preferences.h"
#include "foundation/request_delay.h"
#include "platform/credential_store.h"
#include "script/builtins/sandbox_test_util.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

// Runs the built-ins with XDG_CONFIG_HOME pointing into the sandbox folder, so the tests keep
// their credential file there. TearDown must put the old value back, because the environment
// belongs to the whole test process.
class CredentialBuiltinsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
    // unset variable is kept as an empty string, and TearDown then unsets it again.
    mOldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (f.root / "config").c_str(), 1);
  }
  void TearDown() override {
    if (mOldConfig.empty()) ::unsetenv("XDG_CONFIG_HOME");
    else ::setenv("XDG_CONFIG_HOME", mOldConfig.c_str(), 1);
    ScriptTest::TearDown();
  }
  // Runs "on main" of a script named name whose body returns expression.
  std::string RunAs(const char* name, const std::string& expression) {
    DisposeScript();
    NewScript();
    // Set before the call, because SecretTarget builds the credential's target from it: the same
    // expression under another name reaches other secrets.
    CToPStr(name, mCompiler->mScriptName, 31);
    const std::string error = Compile("on main\n return " + expression + "\nend\n");
    // A compile error comes back with its own prefix, so a failed comparison shows which stage
    // went wrong.
    return error.empty() ? Call("main") : "compile: " + error;
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : script_test::LoggedErrors())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  sandbox_test::SandboxFolders f;
  std::string mOldConfig;
};

TEST_F(CredentialBuiltinsTest, EachScriptKeepsSecretsOfItsOwn) {
  RunAs("Billing", "StoreSecretInKeychain(\"example.org\", \"ann\", \"s3cret\")");
  EXPECT_EQ(RunAs("Billing", "GetSecretFromKeychain(\"example.org\", \"ann\")"), "s3cret");
  // Script Other looks under ann@Brantovale-Other-example.org, where nothing was stored; a missing
  // credential gives empty text and no error.
  EXPECT_EQ(RunAs("Other", "GetSecretFromKeychain(\"example.org\", \"ann\")"), "");
  EXPECT_EQ(RunAs("Billing", "GetSecretFromKeychain(\"example.org\", \"bob\")"), "");
  // Stored under the account, "@" and the script's service, in a file only the user reads.
  CCredentialStore store(CredentialsFilePath());
  std::string secret;
  EXPECT_EQ(store.ReadCredential("ann@Brantovale-Billing-example.org", &secret), 0);
  EXPECT_EQ(secret, "s3cret");
  struct stat info;
  ASSERT_EQ(::stat(CredentialsFilePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(RunAs("Billing", "GetSecretFromKeychain(\"example.org\")"), "error 6");
}

TEST_F(CredentialBuiltinsTest, ADamagedStoreIsNamedAndLeftAsItIs) {
  RunAs("Billing", "StoreSecretInKeychain(\"d\", \"u\", \"s\")");
  WriteTextFile(CredentialsFilePath(), "\x01 not a store");
  EXPECT_EQ(RunAs("Billing", "GetSecretFromKeychain(\"d\", \"u\")"), "");
  EXPECT_TRUE(Logged("the credential store " + CredentialsFilePath() + " is damaged"));
  RunAs("Billing", "StoreSecretInKeychain(\"d\", \"u\", \"new\")");
  // Storing into a damaged file must leave its bytes alone too, not start a new store over them.
  EXPECT_EQ(ReadTextFile(CredentialsFilePath()), "\x01 not a store");
}

TEST_F(CredentialBuiltinsTest, PigModeAndTheDocumentGlobalSwitch) {
  EXPECT_EQ(RunAs("S", "_PigMode(250)"), "pig mode is 250 milliseconds");
  EXPECT_EQ(RequestDelay, 250);
  EXPECT_TRUE(SlowNetworkFlag);
  // 5000 is past the limit of 1000, so the delay stays at 250 and the answer reports the value
  // still in force.
  EXPECT_EQ(RunAs("S", "_PigMode(5000)"), "pig mode is 250 milliseconds");
  EXPECT_EQ(RunAs("S", "_PigMode(0)"), "pig mode is 0 milliseconds (off)");
  EXPECT_FALSE(SlowNetworkFlag);
  EXPECT_EQ(RunAs("S", "SetDocumentGlobal()"), "0");
  // On a local document (or none) notifyChanges changes nothing.
  EXPECT_EQ(RunAs("S", "SetDocumentGlobal(\"notifyChanges\", \"Name, Transaction, _posted\")"), "");
  EXPECT_EQ(RunAs("S", "LogMemoImmutable(\"a\")"), "error 20");
  // 12345 is no known diagnostic number: the result is set to 0 and the call returns before the
  // privilege check.
  EXPECT_EQ(RunAs("S", "_foo(12345)"), "0");
}

}  // namespace
