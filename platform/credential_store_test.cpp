#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "platform/settings_store.h"  // kSettingsDamaged

namespace {

std::string SettingsFolder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/Brantovale/"; }

TEST(CredentialStoreTest, TargetIsAccountAtService) {
  EXPECT_EQ(CredentialTarget("smtpPass", "Brantovale Zint"), "smtpPass@Brantovale Zint");
}

TEST(CredentialStoreTest, StoresReadsAndDeletesSecretsInAPrivateFile) {
  std::filesystem::remove_all(SettingsFolder());
  CCredentialStore store(SettingsFolder() + "credentials");
  const std::string binary("p\0w\n\t\xff", 6);
  ASSERT_EQ(store.StoreCredential("alice@mail", "first"), 0);
  ASSERT_EQ(store.StoreCredential("bob@mail", binary), 0);
  ASSERT_EQ(store.StoreCredential("ALICE@mail", "second"), 0);  // targets ignore letter case

  struct stat info {};
  ASSERT_EQ(stat(store.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  std::string secret;
  CCredentialStore other(store.Path());  // another object reads the same file
  EXPECT_EQ(other.ReadCredential("alice@mail", &secret), 0);
  EXPECT_EQ(secret, "second");
  EXPECT_EQ(other.ReadCredential("bob@mail", &secret), 0);
  EXPECT_EQ(secret, binary);

  EXPECT_EQ(other.DeleteCredential("alice@mail"), 0);
  EXPECT_EQ(store.ReadCredential("alice@mail", &secret), kCredentialNotFound);
  EXPECT_EQ(secret, "");
  EXPECT_EQ(store.DeleteCredential("alice@mail"), kCredentialNotFound);
  EXPECT_EQ(store.ReadCredential("bob@mail", &secret), 0);
  EXPECT_EQ(store.StoreCredential("", "x"), kCredentialBadTarget);
  EXPECT_EQ(store.ReadCredential("nobody@mail", &secret), kCredentialNotFound);
}

TEST(CredentialStoreTest, DamagedFileIsReportedAndReplacedOnTheNextStore) {
  std::filesystem::create_directories(SettingsFolder());
  std::string path = SettingsFolder() + "credentials-damaged";
  FILE* file = fopen(path.c_str(), "w");
  fputs("Brantovale settings 1\nkey\tCredentials\nbinary\ta@b\t41\n", file);  // no end line
  fclose(file);
  CCredentialStore store(path);
  std::string secret;
  EXPECT_EQ(store.ReadCredential("a@b", &secret), kSettingsDamaged);
  EXPECT_EQ(store.StoreCredential("c@d", "new"), 0);
  EXPECT_EQ(store.ReadCredential("c@d", &secret), 0);
  EXPECT_EQ(secret, "new");
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
}

}  // namespace
