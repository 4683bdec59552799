/*
 * Keeps each secret as a binary value under one key of a settings file and its comment as text
 * under a second key, both named by the target. Changes go through Update, which takes the lock,
 * loads the file, applies the caller's change and saves. Reads load the file without taking the
 * lock.
 */
#include "platform/credential_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/settings_store.h"

namespace {

// The key of the secrets, each a binary value named by its target, and of their comments.
constexpr std::string_view kCredentialsKey = "Credentials";
constexpr std::string_view kCommentsKey = "Comments";

// An exclusive lock on path + ".lock" (mode 0600) while it lives: open file description
// locks, so two threads of one process exclude each other too.
class StStoreLock {
 public:
  explicit StStoreLock(const std::string& path) {
    const std::string lockPath = path + ".lock";
    // O_NOFOLLOW makes the open fail when the lock path is a symbolic link; O_CLOEXEC keeps the
    // descriptor, and with it the lock, out of programs started by exec.
    mFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mFd < 0) {
      mError = errno;
      return;
    }
    // The zeroed start and length, counted from SEEK_SET, cover the whole file however long it is.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Waits until the present holder lets go; a signal that interrupts the wait only starts it
    // again.
    while (fcntl(mFd, F_OFD_SETLKW, &lock) != 0) {
      if (errno == EINTR) continue;
      mError = errno;
      return;
    }
  }
  ~StStoreLock() {
    // Closing the descriptor gives up the lock. The lock file stays on disk, so later holders meet
    // on the same file.
    if (mFd >= 0) close(mFd);
  }
  StStoreLock(const StStoreLock&) = delete;
  StStoreLock& operator=(const StStoreLock&) = delete;
  int Error() const { return mError; }

 private:
  int mFd = -1;
  int mError = 0;
};

}  // namespace

std::string CredentialTarget(std::string_view userPart, std::string_view place) {
  std::string target(userPart);
  target += '@';
  target += place;
  return target;
}

std::string IdentityCredentialTarget(std::string_view service, std::string_view account) {
  std::string target(service);
  target += '/';
  target += account;
  return target;
}

CCredentialStore::CCredentialStore(std::string path) : mPath(std::move(path)) {}

template <class Change>
int CCredentialStore::Update(Change change) {
  // Without its folder there is no file to share yet (Save makes the folder).
  StStoreLock lock(mPath);
  if (lock.Error() && lock.Error() != ENOENT) return lock.Error();
  // Loaded only once the lock is held: a copy read earlier could miss another process's change,
  // and saving it would undo that change.
  CSettingsStore store(mPath);
  // A damaged file is never written over: its secrets would be lost unseen.
  if (int error = store.Load()) return error;
  // Any result but 0 ends here without a save, so deleting an unknown target does not rewrite the
  // file.
  if (int result = change(store)) return result;
  return store.Save();
}

int CCredentialStore::StoreCredential(std::string_view target, std::string_view secret, std::string_view comment) {
  if (target.empty()) return kCredentialBadTarget;
  return Update([&](CSettingsStore& store) {
    store.SetValue(kCredentialsKey, target, SettingValue::Binary(secret));
    if (comment.empty()) {
      // Replacing a secret without giving a comment also removes the old comment, which belonged
      // to the secret replaced.
      store.DeleteValue(kCommentsKey, target);
    } else {
      store.SetValue(kCommentsKey, target, SettingValue::Text(comment));
    }
    return 0;
  });
}

int CCredentialStore::ReadCredential(std::string_view target, std::string* secret, std::string* comment) const {
  secret->clear();
  if (target.empty()) return kCredentialBadTarget;
  CSettingsStore store(mPath);
  if (int error = store.Load()) return error;
  const SettingValue* value = store.GetValue(kCredentialsKey, target);
  // A value of another kind counts as not found, but an empty binary value is a stored secret and
  // is read with result 0.
  if (!value || value->kind != SettingKind::kBinary) return kCredentialNotFound;
  *secret = value->bytes;
  // *comment is written only when a comment is stored; otherwise it keeps what the caller had in
  // it.
  if (comment) {
    const SettingValue* text = store.GetValue(kCommentsKey, target);
    if (text) *comment = text->bytes;
  }
  return 0;
}

int CCredentialStore::DeleteCredential(std::string_view target) {
  if (target.empty()) return kCredentialBadTarget;
  return Update([&](CSettingsStore& store) {
    if (!store.DeleteValue(kCredentialsKey, target)) return kCredentialNotFound;
    store.DeleteValue(kCommentsKey, target);
    return 0;
  });
}

std::string CCredentialStore::ListAccounts(std::string_view service) const {
  CSettingsStore store(mPath);
  if (store.Load() != 0) return "";
  const std::string prefix = IdentityCredentialTarget(service, "");
  std::string accounts;
  for (const std::string& name : store.ValueNames(kCredentialsKey)) {
    // For the service "svc" the prefix is "svc/", and "svc/alice" gives "alice". A name equal to
    // the prefix has no account and is passed over.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const SettingValue* value = store.GetValue(kCredentialsKey, name);
    if (!value || value->bytes.empty()) continue;
    accounts += name.substr(prefix.size());
    accounts += '\n';
  }
  return accounts;
}
