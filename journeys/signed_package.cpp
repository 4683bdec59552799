/*
 * Signs the package with a key pair made afresh on each call: the public key goes into the
 * settings as a trusted signer, the private one is gone on return.
 */
#include "journeys/signed_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "documents/global_preferences.h"
#include "platform/settings_store.h"
#include "script/compiler/code_signing_builtins.h"
#include "scriptide/packages/code_signature.h"

// A failed ASSERT returns from this function only; callers need ASSERT_NO_FATAL_FAILURE to stop
// too.
void WriteSignedPackage(const std::string& path, const PackageContents& contents) {
  std::string privateKey, publicKey;
  ASSERT_TRUE(MakeEd25519KeyPair(privateKey, publicKey));
  CSettingsStore settings(SettingsFilePath());
  settings.Load();
  settings.SetValue(kTrustedSignersKey, "Plug-in Maker", SettingValue::Text(publicKey));
  ASSERT_EQ(settings.Save(), 0);
  const std::string bytes =
      WritePackageFile(contents, kBlobFileType, "Plug-in Maker", PrivateKeyFromBase64(privateKey).get(), 1);
  ASSERT_FALSE(bytes.empty());
  // ofstream makes no folders, so they come first.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
