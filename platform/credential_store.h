// The credential store: secrets the user asks the program to remember (document and
// log-in passwords, server and cloud-service passwords, script secrets, code-signing
// identities), never kept in a document or among the settings. One file (the program's is
// "credentials" in the settings folder: CredentialsFilePath of
// documents/global_preferences.h), mode 0600, in the settings store's file form, replaced
// whole by an atomic rename at every change under an exclusive lock (path + ".lock"), so
// two processes that store at once both keep their secrets. Targets are kept whole (never
// cut), so two places never share a secret. A damaged file is left as it is: every call
// answers kSettingsDamaged (for the caller to report) and nothing is written over it.
//
// Two target layouts: "user@place" for passwords and script secrets (CredentialTarget),
// and "service/account" with a comment for code-signing identities
// (IdentityCredentialTarget), listed by service with ListAccounts.
#pragma once

#include <string>
#include <string_view>

// Results besides 0 and the settings store's (kSettingsDamaged, errno values).
constexpr int kCredentialNotFound = -2;
constexpr int kCredentialBadTarget = -3;  // empty target

// The target of a password or script secret: user part, "@", place.
std::string CredentialTarget(std::string_view userPart, std::string_view place);
// The target of an identity: service, "/", account.
std::string IdentityCredentialTarget(std::string_view service, std::string_view account);

// Every call reads the file afresh; changes are saved at once. One thread at a time.
class CCredentialStore {
 public:
  // The store in the file at path.
  explicit CCredentialStore(std::string path);

  const std::string& Path() const { return mPath; }

  // Stores (or replaces) the secret of target, with a comment (an identity's public key;
  // "" for none).
  int StoreCredential(std::string_view target, std::string_view secret, std::string_view comment = {});
  // The secret of target into *secret (cleared on any failure), and its comment when
  // comment is given: 0, kCredentialNotFound, kSettingsDamaged or an errno.
  int ReadCredential(std::string_view target, std::string* secret, std::string* comment = nullptr) const;
  // Removes the secret of target: 0, or kCredentialNotFound when there was none.
  int DeleteCredential(std::string_view target);
  // The accounts of every identity of service whose secret is not empty, each followed by
  // a line feed, in the order first stored; "" when there is none (or the file cannot be
  // read).
  std::string ListAccounts(std::string_view service) const;

 private:
  // Loads, changes and saves the store under the file's lock.
  template <class Change>
  int Update(Change change);

  std::string mPath;
};
