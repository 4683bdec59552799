// The credential store: secrets that must not sit among the settings (the mail password,
// script secrets, signing identities), each under its target "account@service", in one
// file (the program's is "credentials" in the settings folder: CredentialsFilePath of
// documents/global_preferences.h), mode 0600, replaced whole at every change, in the
// settings store's file form.
#pragma once

#include <string>
#include <string_view>

// Results besides 0 and the settings store's (kSettingsDamaged, errno values).
constexpr int kCredentialNotFound = -2;
constexpr int kCredentialBadTarget = -3;  // empty target

// The target of a secret: account, "@", service.
std::string CredentialTarget(std::string_view account, std::string_view service);

// Every call reads the file afresh; changes are saved at once. One thread at a time.
class CCredentialStore {
 public:
  // The store in the file at path.
  explicit CCredentialStore(std::string path);

  const std::string& Path() const { return mPath; }

  // Stores (or replaces) the secret of target.
  int StoreCredential(std::string_view target, std::string_view secret);
  // The secret of target into *secret (cleared on any failure): 0 or kCredentialNotFound.
  int ReadCredential(std::string_view target, std::string* secret) const;
  // Removes the secret of target: 0, or kCredentialNotFound when there was none.
  int DeleteCredential(std::string_view target);

 private:
  std::string mPath;
};
