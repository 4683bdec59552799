// Test support for code signing: a temporary settings file and credential store installed
// as the signing code's, identities made in the store, and signers trusted in the settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "script/compiler/code_signing_builtins.h"
#include "scriptide/packages/code_signature.h"

namespace signing_test {

inline std::string& SettingsPath() {
  static std::string path;
  return path;
}
inline std::string& CredentialsPath() {
  static std::string path;
  return path;
}

struct KeyPair {
  std::string privateKey;
  std::string publicKey;
};

// Installs a settings file and a credential store in a fresh temporary folder.
class SigningStores {
 public:
  SigningStores() {
    mFolder = std::filesystem::temp_directory_path() /
              ("bv_signing_" + std::to_string(::getpid()) + "_" + std::to_string(sCount++));
    std::filesystem::remove_all(mFolder);
    std::filesystem::create_directories(mFolder);
    SettingsPath() = (mFolder / "settings").string();
    CredentialsPath() = (mFolder / "credentials").string();
    InstallSigningStores([] { return SettingsPath(); }, [] { return CredentialsPath(); });
  }
  ~SigningStores() {
    InstallSigningStores(nullptr, nullptr);
    std::filesystem::remove_all(mFolder);
  }

  const std::filesystem::path& Folder() const { return mFolder; }

  // A new key pair kept in the credential store under identity.
  KeyPair MakeIdentity(const std::string& identity) {
    KeyPair pair;
    EXPECT_TRUE(MakeEd25519KeyPair(pair.privateKey, pair.publicKey));
    CCredentialStore store(CredentialsPath());
    EXPECT_EQ(store.StoreCredential(IdentityCredentialTarget(kIdentityService, identity), pair.privateKey,
                                    "public key: " + pair.publicKey),
              0);
    return pair;
  }
  // Trusts identity with publicKey; maker: it is the maker's identity.
  void Trust(const std::string& identity, const std::string& publicKey, bool maker = false) {
    CSettingsStore store(SettingsPath());
    store.Load();
    store.SetValue(kTrustedSignersKey, identity, SettingValue::Text(publicKey));
    if (maker) store.SetValue(kTrustedSignersKey, kMakerIdentityValue, SettingValue::Text(identity));
    ASSERT_EQ(store.Save(), 0);
  }

 private:
  static inline int sCount = 0;
  std::filesystem::path mFolder;
};

}  // namespace signing_test
