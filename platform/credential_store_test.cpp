/*
 * Runs CCredentialStore on real files in the settings folder under XDG_CONFIG_HOME. The tests go
 * through storing, replacing, reading and deleting, a damaged file, long targets, listing by
 * service and two processes storing at once. They share that one folder, and those that need an
 * empty store remove it first, so they must not run at the same time.
 */
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings_store.h"  // kSettingsDamaged

namespace {

// XDG_CONFIG_HOME has to be set, as a std::string cannot be made from a null pointer. It should
// name a scratch place, because the tests delete this folder with all it holds.
std::string SettingsFolder() { return std::string(getenv("XDG_CONFIG_HOME")) + "/Brantovale/"; }

TEST(CredentialStoreTest, TargetIsAccountAtService) {
  EXPECT_EQ(CredentialTarget("smtpPass", "Brantovale Zint"), "smtpPass@Brantovale Zint");
  EXPECT_EQ(IdentityCredentialTarget("service", "me"), "service/me");
}

TEST(CredentialStoreTest, StoresReadsAndDeletesSecretsInAPrivateFile) {
  // With the folder gone the first store also goes the way where the lock file cannot be made
  // (ENOENT) and Save makes the folder.
  std::filesystem::remove_all(SettingsFolder());
  CCredentialStore store(SettingsFolder() + "credentials");
  // The length is given because the second byte is zero: without it the string would end after
  // "p". Tab and line feed also separate the fields and lines of the file itself, so they show
  // that a secret's bytes cannot upset its form.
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
  // The variable still holds bob's secret from the read above, so finding it empty afterwards
  // proves that a failed read clears it. It also shows that one object sees what another deleted.
  EXPECT_EQ(store.ReadCredential("alice@mail", &secret), kCredentialNotFound);
  EXPECT_EQ(secret, "");
  EXPECT_EQ(store.DeleteCredential("alice@mail"), kCredentialNotFound);
  EXPECT_EQ(store.ReadCredential("bob@mail", &secret), 0);
  EXPECT_EQ(store.StoreCredential("", "x"), kCredentialBadTarget);
  EXPECT_EQ(store.ReadCredential("nobody@mail", &secret), kCredentialNotFound);
}

TEST(CredentialStoreTest, DamagedFileIsRefusedAndLeftAsItIs) {
  // The damaged file is written directly, not through the store, so its folder has to be made
  // here.
  std::filesystem::create_directories(SettingsFolder());
  std::string path = SettingsFolder() + "credentials-damaged";
  const std::string damaged = "Brantovale settings 1\nkey\tCredentials\nbinary\ta@b\t41\n";  // no end line
  FILE* file = fopen(path.c_str(), "w");
  fputs(damaged.c_str(), file);
  fclose(file);
  CCredentialStore store(path);
  std::string secret;
  EXPECT_EQ(store.ReadCredential("a@b", &secret), kSettingsDamaged);
  EXPECT_EQ(store.StoreCredential("c@d", "new"), kSettingsDamaged);
  EXPECT_EQ(store.DeleteCredential("a@b"), kSettingsDamaged);
  // Read back byte for byte after the refused store and delete, to show that neither touched the
  // file.
  std::ifstream kept(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged) << "never emptied";
}

TEST(CredentialStoreTest, WholeTargetsEmptySecretsAndIdentities) {
  std::filesystem::remove_all(SettingsFolder());
  CCredentialStore store(SettingsFolder() + "credentials");
  // Targets that differ only past 255 bytes stay apart.
  const std::string place(300, 'p');
  // Both targets begin with the same 305 bytes, "user@" and 300 times "p", and differ only in the
  // last one.
  ASSERT_EQ(store.StoreCredential(CredentialTarget("user", place + "1"), "one"), 0);
  ASSERT_EQ(store.StoreCredential(CredentialTarget("user", place + "2"), "two"), 0);
  std::string secret;
  EXPECT_EQ(store.ReadCredential(CredentialTarget("user", place + "1"), &secret), 0);
  EXPECT_EQ(secret, "one");
  ASSERT_EQ(store.StoreCredential(CredentialTarget("Brantovale User", "Books"), ""), 0);
  // A value other than "" beforehand shows that the read really puts the empty secret there, and
  // that result 0 tells it from a missing one.
  secret = "x";
  EXPECT_EQ(store.ReadCredential(CredentialTarget("Brantovale User", "Books"), &secret), 0);
  EXPECT_EQ(secret, "");

  const std::string service = "YKAwupxz_Tytvezzk";
  ASSERT_EQ(store.StoreCredential(IdentityCredentialTarget(service, "alice"), "odd-key", "public key: AAA"), 0);
  ASSERT_EQ(store.StoreCredential(IdentityCredentialTarget(service, "bob"), ""), 0);
  ASSERT_EQ(store.StoreCredential(IdentityCredentialTarget(service, "carol"), "k2"), 0);
  std::string comment;
  EXPECT_EQ(store.ReadCredential(IdentityCredentialTarget(service, "alice"), &secret, &comment), 0);
  EXPECT_EQ(secret, "odd-key");
  EXPECT_EQ(comment, "public key: AAA");
  EXPECT_EQ(store.ListAccounts(service), "alice\ncarol\n") << "an empty secret is not listed";
  EXPECT_EQ(store.ListAccounts("other"), "");
}

// Two processes storing at the same time both keep their secrets.
TEST(CredentialStoreTest, ConcurrentStoresKeepEverySecret) {
  std::filesystem::remove_all(SettingsFolder());
  const std::string path = SettingsFolder() + "credentials";
  // This store makes the folder before the fork, so both processes can create and lock the lock
  // file from their first store on.
  ASSERT_EQ(CCredentialStore(path).StoreCredential("first@x", "1"), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  const char* who = child == 0 ? "child" : "parent";
  // Made after the fork, and each store call opens the lock file anew, so the two processes hold
  // separate locks and really compete.
  CCredentialStore store(path);
  int failures = 0;
  for (int i = 0; i < 40; ++i)
    failures += store.StoreCredential(std::string(who) + std::to_string(i) + "@x", "s") != 0;
  // _exit ends the child without running the exit handlers and test reporting it inherited; its
  // failures reach the parent through the exit status.
  if (child == 0) _exit(failures == 0 ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(failures, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::string secret;
  for (const char* name : {"child", "parent"}) {
    // All 2 x 40 secrets must be there: a save based on an outdated copy would show as a target
    // not found.
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(store.ReadCredential(std::string(name) + std::to_string(i) + "@x", &secret), 0) << name << i;
  }
}

}  // namespace
