// The settings store: named, typed values (numbers, texts, bytes) under key paths, kept in
// one file; the program's is "settings" in the user's settings folder ($XDG_CONFIG_HOME/
// Brantovale/, storage/settings_key.h). The global preferences (their values and the "Blob"
// item) and the recent-documents list live there; the credential store keeps its secrets
// in a second file of the same form.
//
// File form (UTF-8 text, one item a line, fields separated by a tab):
//   "Brantovale settings 1"          first line
//   "key"    <key path>              opens a key; the values after it belong to it
//   "number" <name> <decimal 0..4294967295>
//   "text"   <name> <text>
//   "binary" <name> <lower-case hexadecimal bytes>
//   "end"    <number of key and value lines>   last line; nothing may follow
// Names and texts escape backslash, tab, line feed and carriage return as \\ \t \n \r and
// other control bytes as \xHH. A file that breaks any rule (a truncated one lacks its end
// line) is damaged: it is reported and nothing of it is read.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct stat;

enum class SettingKind : std::uint8_t { kNumber, kText, kBinary };

struct SettingValue {
  SettingKind kind = SettingKind::kNumber;
  std::uint32_t number = 0;  // kNumber
  std::string bytes;         // kText (UTF-8) or kBinary

  static SettingValue Number(std::uint32_t value) { return {SettingKind::kNumber, value, {}}; }
  static SettingValue Text(std::string_view text) { return {SettingKind::kText, 0, std::string(text)}; }
  static SettingValue Binary(std::string_view data) { return {SettingKind::kBinary, 0, std::string(data)}; }
  bool operator==(const SettingValue&) const = default;
};

// Results besides 0: the file exists but is damaged; other failures give the errno of the
// system call that failed (positive).
constexpr int kSettingsDamaged = -1;

// Key paths and value names are compared ignoring ASCII letter case, as registry keys are;
// a name keeps the case it was first stored with. One thread at a time; the file is read
// by Load and replaced whole by Save, so two processes that save in turn keep the later
// one's values.
class CSettingsStore {
 public:
  // A store on the file at path. Empty until Load.
  explicit CSettingsStore(std::string path);

  const std::string& Path() const { return mPath; }

  // Replaces the contents with the file's. A missing file gives an empty store and 0; a
  // damaged one gives kSettingsDamaged and an empty store; an unreadable one its errno.
  int Load();
  // Writes the whole store to a new file beside the old one (mode 0600), flushes it to
  // disk and renames it over the old one, making the folder (mode 0700) when missing. A
  // failed save leaves the old file as it was and removes the new one. When the last Load
  // found the file damaged, the damaged file is kept as path + ".damaged". A store that
  // holds exactly what the last Load read from the file is not written again.
  int Save();
  // True when the last Load found the file damaged (until the next Save).
  bool WasDamaged() const { return mDamaged; }
  // True when the last Load read the file whole (false when it was missing, damaged or
  // unreadable), or the last Save wrote it.
  bool FileRead() const { return mFileRead; }
  // True when the file still holds what the last Load read or the last Save wrote, or is
  // still missing as the last Load found it: a Load now would give this store again
  // (false after a damaged or unreadable file). A file whose status is as the Load found
  // it, changed well before that Load, is not read again.
  bool FileUnchanged() const;

  bool KeyExists(std::string_view key) const;
  // Makes the key when missing (a key may hold no values).
  void CreateKey(std::string_view key);
  // Removes the key with its values; false when there was none.
  bool DeleteKey(std::string_view key);

  // The value, or null when the key or the value is missing.
  const SettingValue* GetValue(std::string_view key, std::string_view name) const;
  // Stores the value, making the key when missing.
  void SetValue(std::string_view key, std::string_view name, const SettingValue& value);
  // False when there was no such value.
  bool DeleteValue(std::string_view key, std::string_view name);
  // The value names of the key in the order first stored (empty when missing).
  std::vector<std::string> ValueNames(std::string_view key) const;

 private:
  struct Entry {
    std::string name;
    SettingValue value;
  };
  // A key's values in the order first stored, found by name through a hash of the
  // caseless name (a load and a save look up every preference by name).
  class Key {
   public:
    explicit Key(std::string keyPath) : path(std::move(keyPath)) {}
    const std::vector<Entry>& Values() const { return mValues; }
    // The value of that name (ASCII letter case ignored), or null.
    Entry* Find(std::string_view name);
    const Entry* Find(std::string_view name) const;
    // Makes room for that many values in all, so that adding them moves none.
    void Reserve(std::size_t room);
    // Appends a value of a name not held yet; false (nothing added) when it is held.
    bool Add(std::string name, SettingValue value);
    // False when there was no such value.
    bool Remove(std::string_view name);

    std::string path;

   private:
    // The slot of mSlots that holds name (of that hash), else the empty slot where it
    // would go.
    std::size_t SlotOf(std::string_view name, std::size_t hash) const;
    // Sizes mSlots to more than twice room (at least the values) and places every value
    // again.
    void Rehash(std::size_t room);
    std::vector<Entry> mValues;
    std::vector<std::size_t> mHashes;  // of each value's caseless name
    // Open addressing, linear probing: 0 an empty slot, else 1 + an index of mValues.
    std::vector<std::uint32_t> mSlots;
  };

  Key* FindKey(std::string_view path);
  const Key* FindKey(std::string_view path) const;
  // Parses the whole text into keys; false (keys untouched) when it breaks a rule.
  static bool Parse(const std::string& text, std::vector<Key>* keys);
  std::string Serialise() const;

  std::string mPath;
  std::vector<Key> mKeys;
  bool mDamaged = false;
  bool mFileRead = false;  // the last Load or Save left mFileText as the file holds it
  bool mFileMissing = false;  // the last Load found no file
  std::string mFileText;
  // The file read by the last Load, where its status change lay before the read by more
  // than kIdentityGrainNanoseconds (the clock's grain the file system stamps with, and
  // more): while its status is the same, the file holds mFileText still.
  struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t changed = 0, modified = 0;  // nanoseconds since 1970
    bool operator==(const FileIdentity&) const = default;
  };
  // The identity a file's status gives (known).
  static FileIdentity IdentityOf(const struct stat& status);
  static constexpr std::int64_t kIdentityGrainNanoseconds = 100000000;
  FileIdentity mIdentity;
};
