#include "platform/credential_store.h"

#include "platform/settings_store.h"

namespace {

// The one key of the credentials file; each secret is a binary value named by its target.
constexpr std::string_view kCredentialsKey = "Credentials";

}  // namespace

std::string CredentialTarget(std::string_view account, std::string_view service) {
  std::string target(account);
  target += '@';
  target += service;
  return target;
}

CCredentialStore::CCredentialStore(std::string path) : mPath(std::move(path)) {}

int CCredentialStore::StoreCredential(std::string_view target, std::string_view secret) {
  if (target.empty()) return kCredentialBadTarget;
  CSettingsStore store(mPath);
  // A damaged file is set aside by Save; its secrets cannot be read anyway.
  if (int error = store.Load(); error && error != kSettingsDamaged) return error;
  store.SetValue(kCredentialsKey, target, SettingValue::Binary(secret));
  return store.Save();
}

int CCredentialStore::ReadCredential(std::string_view target, std::string* secret) const {
  secret->clear();
  if (target.empty()) return kCredentialBadTarget;
  CSettingsStore store(mPath);
  if (int error = store.Load()) return error;
  const SettingValue* value = store.GetValue(kCredentialsKey, target);
  if (!value || value->kind != SettingKind::kBinary) return kCredentialNotFound;
  *secret = value->bytes;
  return 0;
}

int CCredentialStore::DeleteCredential(std::string_view target) {
  if (target.empty()) return kCredentialBadTarget;
  CSettingsStore store(mPath);
  if (int error = store.Load()) return error;
  if (!store.DeleteValue(kCredentialsKey, target)) return kCredentialNotFound;
  return store.Save();
}
