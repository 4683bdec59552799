/*
 * Holds keys and values in memory and moves them to and from a line-based text file. Load reads
 * the bytes and has Parse build the keys; Save has Serialise build the text and puts a new file in
 * the old one's place by a rename. On success both keep the file's bytes in mFileText, which lets
 * Save skip a needless write and FileUnchanged answer without parsing. Within a key the values
 * stay in stored order in a vector, while a slot table finds them by caseless hash.
 */
#include "platform/settings_store.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/platform_paths.h"


namespace {

constexpr std::string_view kHeader = "Brantovale settings 1";

// Only A to Z are folded. Bytes from 0x80 up must match exactly, so two UTF-8 names that differ in
// the case of an accented letter are different names.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // names are mostly asked for as they were stored
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// FNV-1a of the name with ASCII letters folded: names SameName equates hash alike.
std::size_t CaselessHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) {
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    hash = (hash ^ c) * 1099511628211ull;
  }
  // SlotOf takes its first slot from the low bits alone, so higher bits are mixed into them.
  return std::size_t(hash ^ (hash >> 29));
}

const char kHexDigits[] = "0123456789abcdef";

// Capital digits give -1: the store writes lower-case ones, and a file with "1B" for "1b" is
// damaged.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A bare tab or line feed would be read back as the end of a field or line, and a bare backslash
// as the start of an escape. Bytes from 0x80 up pass, which leaves UTF-8 text as it is.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '\\'; }

void AppendEscaped(std::string& out, std::string_view text) {
  // Runs of bytes that need no escape go in whole.
  std::size_t plain = 0;
  while (plain < text.size() && !NeedsEscape(static_cast<unsigned char>(text[plain]))) ++plain;
  out.append(text.data(), plain);
  // From the first byte that needs an escape, the rest goes byte by byte: the bytes 41 09 1B come
  // out as A\t\x1b.
  for (unsigned char c : text.substr(plain)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 15];
        } else {
          out += char(c);
        }
    }
  }
}

// The inverse of AppendEscaped. On false, out may hold the part decoded so far, so the caller must
// drop it.
bool Unescape(std::string_view text, std::string* out) {
  out->clear();
  // The runs between escapes go in whole: most names and texts have no escape at all.
  for (std::size_t i = 0;; ++i) {
    const std::size_t escape = text.find('\\', i);
    // When an escape ends the text, i equals its size here: nothing is appended and the next line
    // returns true.
    out->append(text.data() + i, (escape == std::string_view::npos ? text.size() : escape) - i);
    if (escape == std::string_view::npos) return true;
    i = escape + 1;
    if (i == text.size()) return false;
    switch (text[i]) {
      case '\\': out->push_back('\\'); break;
      case 't': out->push_back('\t'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 'x': {
        // i stands on the x, and both digits must lie inside the text: for \x1b alone i is 1, and
        // 1 + 2 is below the size of 4.
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out->push_back(char(high * 16 + low));
        // Leaves i on the second digit; the loop's own step then passes it.
        i += 2;
        break;
      }
      default: return false;
    }
  }
}

// Empty text is valid and gives no bytes, as Serialise writes an empty binary value.
bool DecodeHex(std::string_view text, std::string* out) {
  if (text.size() % 2 != 0) return false;
  out->clear();
  out->reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = HexValue(text[i]), low = HexValue(text[i + 1]);
    if (high < 0 || low < 0) return false;
    out->push_back(char(high * 16 + low));
  }
  return true;
}

bool ParseCount(std::string_view text, std::uint64_t limit, std::uint64_t* out) {
  // Ten digits are enough for 4294967295 and keep the value at or below 9999999999, so 64 bits
  // cannot overflow before the limit is tested. Leading zeros pass within those ten.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + std::uint64_t(c - '0');
  }
  if (value > limit) return false;
  *out = value;
  return true;
}

// The tab-separated fields of a line: the first kMaxFields, and how many there are in all.
constexpr std::size_t kMaxFields = 3;
struct LineFields {
  std::string_view field[kMaxFields];
  std::size_t count = 0;
};

LineFields SplitFields(std::string_view line) {
  LineFields fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // Fields past the third are counted but not kept, so Parse can refuse the line by its count:
    // "number", a name, "1" and "2" give 4. An empty line gives one empty field. The views point
    // into the line's own text.
    if (fields.count < kMaxFields) fields.field[fields.count] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    ++fields.count;
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// A time as nanoseconds since 1970.
std::int64_t Nanoseconds(const timespec& time) { return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec; }

// status, when given, is the file's as it was opened (st_ino 0 when fstat failed).
int ReadWholeFile(const std::string& path, std::string* out, struct stat* status = nullptr) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Asked of the open descriptor before the first read, so it describes the file being read even
  // when another is renamed over the path meanwhile.
  if (status && fstat(fd, status) != 0) status->st_ino = 0;
  out->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may change errno.
      int error = errno;
      close(fd);
      return error;
    }
    if (n == 0) break;
    out->append(buffer, std::size_t(n));
  }
  close(fd);
  return 0;
}

int WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than offered; the loop goes on from where it stopped.
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += std::size_t(n);
  }
  return 0;
}

// Makes every missing folder of path (which ends in '/') with mode 0700.
int MakeFolders(const std::string& folder) {
  // Starts at 1 to pass over the root's slash: "/a/b/" makes "/a", then "/a/b". Parents come first
  // because mkdir makes one level only.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The rename is an entry in the folder, so the folder itself needs a flush to make it last. A
// failure is not reported: the new file is already in place.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

CSettingsStore::CSettingsStore(std::string path) : mPath(std::move(path)) {}

// Needs a table whose size is a power of two, for the mask, and at least one empty slot, or the
// search for an absent name would never end. With 16 slots, a hash ending in 0xF starts at slot 15
// and goes on at slot 0.
std::size_t CSettingsStore::Key::SlotOf(std::string_view name, std::size_t hash) const {
  const std::size_t mask = mSlots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = mSlots[slot];
    if (held == 0 || (mHashes[held - 1] == hash && SameName(mValues[held - 1].name, name))) return slot;
  }
}

void CSettingsStore::Key::Rehash(std::size_t room) {
  // The size stays a power of two: room 7 needs 16 slots, room 8 needs 18 and so gets 32.
  std::size_t size = 16;
  while (size < 2 * room + 2) size *= 2;
  mSlots.assign(size, 0);
  // The slots were emptied first because SlotOf probes the table while it is being filled. The
  // kept hashes spare hashing the names again.
  for (std::size_t index = 0; index < mValues.size(); ++index)
    mSlots[SlotOf(mValues[index].name, mHashes[index])] = std::uint32_t(index + 1);
}

const CSettingsStore::Entry* CSettingsStore::Key::Find(std::string_view name) const {
  // A key has no slots until its first Add or Reserve, and SlotOf cannot work on an empty table.
  if (mSlots.empty()) return nullptr;
  const std::uint32_t held = mSlots[SlotOf(name, CaselessHash(name))];
  return held ? &mValues[held - 1] : nullptr;
}

CSettingsStore::Entry* CSettingsStore::Key::Find(std::string_view name) {
  return const_cast<Entry*>(std::as_const(*this).Find(name));
}

void CSettingsStore::Key::Reserve(std::size_t room) {
  mValues.reserve(room);
  mHashes.reserve(room);
  // The same limit as in Add, seen from the final count: Reserve(7) gives 16 slots, and the
  // seventh Add finds 2 * 6 + 4 = 16, which still fits.
  if (2 * room + 4 > mSlots.size()) Rehash(room);
}

bool CSettingsStore::Key::Add(std::string name, SettingValue value) {
  const std::size_t hash = CaselessHash(name);
  // Fewer than half the slots are taken, so that a probe soon meets an empty one.
  if (2 * mValues.size() + 4 > mSlots.size()) Rehash(std::max(mValues.size() + 1, mSlots.size()));
  // Looked up only after a possible Rehash, which moves the slots. The old slot count is passed as
  // the room, so growth is fourfold: with 7 values in 16 slots, 18 exceeds 16 and the table goes
  // to 64.
  const std::size_t slot = SlotOf(name, hash);
  if (mSlots[slot] != 0) return false;
  mValues.push_back(Entry{std::move(name), std::move(value)});
  mHashes.push_back(hash);
  // Taken after the push, so the size is the new value's index plus 1, the form a slot holds.
  mSlots[slot] = std::uint32_t(mValues.size());
  return true;
}

bool CSettingsStore::Key::Remove(std::string_view name) {
  const Entry* found = Find(name);
  if (!found) return false;
  const std::ptrdiff_t index = found - mValues.data();
  mValues.erase(mValues.begin() + index);
  mHashes.erase(mHashes.begin() + index);
  // Erasing moves each later value down by one, so their slots would be wrong, and emptying a
  // single slot could cut a probe chain. The whole table is placed again.
  Rehash(mValues.size());
  return true;
}

// The pointer holds only until mKeys gains or loses a key.
CSettingsStore::Key* CSettingsStore::FindKey(std::string_view path) {
  for (Key& key : mKeys)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

const CSettingsStore::Key* CSettingsStore::FindKey(std::string_view path) const {
  for (const Key& key : mKeys)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

bool CSettingsStore::KeyExists(std::string_view key) const { return FindKey(key) != nullptr; }

void CSettingsStore::CreateKey(std::string_view key) {
  if (!FindKey(key)) mKeys.emplace_back(std::string(key));
}

bool CSettingsStore::DeleteKey(std::string_view key) {
  // Paths are compared whole: deleting "a/b" leaves a key "a/b/c" in place.
  auto it = std::find_if(mKeys.begin(), mKeys.end(), [&](const Key& k) { return SameName(k.path, key); });
  if (it == mKeys.end()) return false;
  mKeys.erase(it);
  return true;
}

// The result points into the store, so use it before the next change or Load.
const SettingValue* CSettingsStore::GetValue(std::string_view key, std::string_view name) const {
  const Key* found = FindKey(key);
  const Entry* entry = found ? found->Find(name) : nullptr;
  return entry ? &entry->value : nullptr;
}

void CSettingsStore::SetValue(std::string_view key, std::string_view name, const SettingValue& value) {
  Key* found = FindKey(key);
  if (!found) found = &mKeys.emplace_back(std::string(key));
  if (Entry* entry = found->Find(name)) {
    // Only the value is replaced; the entry keeps its place and the spelling of its name.
    entry->value = value;
    return;
  }
  found->Add(std::string(name), value);
}

bool CSettingsStore::DeleteValue(std::string_view key, std::string_view name) {
  Key* found = FindKey(key);
  // The key stays, even when its last value goes.
  return found && found->Remove(name);
}

// The names are copies, so a caller may delete values while walking the list.
std::vector<std::string> CSettingsStore::ValueNames(std::string_view key) const {
  std::vector<std::string> names;
  if (const Key* found = FindKey(key))
    for (const Entry& entry : found->Values()) names.push_back(entry.name);
  return names;
}

bool CSettingsStore::Parse(const std::string& text, std::vector<Key>* keys) {
  // Built apart from keys and moved there only at the end, so a damaged text changes nothing for
  // the caller.
  std::vector<Key> parsed;
  std::string_view rest(text);
  std::size_t lineNumber = 0;
  std::uint64_t items = 0;
  bool ended = false;
  while (!rest.empty()) {
    std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) return false;  // every line ends in a line feed
    std::string_view line = rest.substr(0, newline);
    rest.remove_prefix(newline + 1);
    if (ended) return false;
    if (lineNumber++ == 0) {
      if (line != kHeader) return false;
      continue;
    }
    const LineFields split = SplitFields(line);
    const std::string_view* fields = split.field;
    std::string_view tag = fields[0];
    if (tag == "end") {
      std::uint64_t count = 0;
      // The end line does not count itself: one key with two values needs "end" with 3.
      if (split.count != 2 || !ParseCount(fields[1], UINT32_MAX, &count) || count != items) return false;
      ended = true;
      continue;
    }
    ++items;
    std::string name;
    if (tag == "key") {
      if (split.count != 2 || !Unescape(fields[1], &name)) return false;
      for (const Key& key : parsed)
        if (SameName(key.path, name)) return false;
      // Room for the lines up to the next key, so that its values are placed once.
      const std::size_t nextKey = rest.find("\nkey\t");
      const std::string_view values = rest.substr(0, nextKey);
      parsed.emplace_back(std::move(name)).Reserve(std::size_t(std::count(values.begin(), values.end(), '\n')));
      continue;
    }
    // A value needs an open key before it, since it goes to the last one parsed.
    if (split.count != 3 || parsed.empty() || !Unescape(fields[1], &name)) return false;
    SettingValue value;
    if (tag == "number") {
      std::uint64_t number = 0;
      if (!ParseCount(fields[2], UINT32_MAX, &number)) return false;
      value = SettingValue::Number(std::uint32_t(number));
    } else if (tag == "text") {
      value.kind = SettingKind::kText;
      if (!Unescape(fields[2], &value.bytes)) return false;
    } else if (tag == "binary") {
      value.kind = SettingKind::kBinary;
      if (!DecodeHex(fields[2], &value.bytes)) return false;
    } else {
      return false;
    }
    if (!parsed.back().Add(std::move(name), std::move(value))) return false;  // a name twice
  }
  // Reached without an end line when the text was cut off between two lines, and also when it is
  // empty.
  if (!ended) return false;
  *keys = std::move(parsed);
  return true;
}

// The output follows the stored order alone, so equal contents in the same order give equal bytes;
// Save relies on this to see that nothing changed. Tags and escapes must stay in step with Parse.
std::string CSettingsStore::Serialise() const {
  std::string out(kHeader);
  out += '\n';
  std::uint64_t items = 0;
  for (const Key& key : mKeys) {
    out += "key\t";
    AppendEscaped(out, key.path);
    out += '\n';
    ++items;
    for (const Entry& entry : key.Values()) {
      const SettingValue& value = entry.value;
      out += value.kind == SettingKind::kNumber ? "number\t" : value.kind == SettingKind::kText ? "text\t" : "binary\t";
      AppendEscaped(out, entry.name);
      out += '\t';
      if (value.kind == SettingKind::kNumber) {
        out += std::to_string(value.number);
      } else if (value.kind == SettingKind::kText) {
        AppendEscaped(out, value.bytes);
      } else {
        for (unsigned char c : value.bytes) {
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 15];
        }
      }
      out += '\n';
      ++items;
    }
  }
  out += "end\t" + std::to_string(items) + "\n";
  return out;
}

int CSettingsStore::Load() {
  // Everything is reset first, so each early return leaves an empty store and no claim about the
  // file from an earlier Load.
  mKeys.clear();
  mDamaged = false;
  mFileRead = false;
  mIdentity = {};
  mFileText.clear();
  std::string text;
  timespec readAt {};
  // Read before the file is opened, so a change made during the read cannot pass for an older one.
  clock_gettime(CLOCK_REALTIME, &readAt);
  struct stat status {};
  int error = ReadWholeFile(mPath, &text, &status);
  mFileMissing = error == ENOENT;
  if (error == ENOENT) return 0;
  if (error) return error;
  if (!Parse(text, &mKeys)) {
    mDamaged = true;
    return kSettingsDamaged;
  }
  mFileRead = true;
  mFileText = std::move(text);
  // A change after the read stamps the file with a later status change time than one
  // older than the read by more than the clock's grain; a newer file is compared by its bytes.
  const FileIdentity identity = IdentityOf(status);
  // With a read at 5.00 s, a change at 4.80 s is old enough (4.90 is below 5.00), but one at 4.95
  // s is not (5.05), and the identity stays unknown. The size test rules out a file that grew or
  // shrank during the read.
  if (status.st_ino != 0 && S_ISREG(status.st_mode) && identity.size == mFileText.size() &&
      identity.changed + kIdentityGrainNanoseconds < Nanoseconds(readAt)) {
    mIdentity = identity;
  }
  return 0;
}

CSettingsStore::FileIdentity CSettingsStore::IdentityOf(const struct stat& status) {
  // The status change time is included because programs can set the modification time back.
  return {true, std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::uint64_t(status.st_size),
          Nanoseconds(status.st_ctim), Nanoseconds(status.st_mtim)};
}

int CSettingsStore::Save() {
  std::string text = Serialise();
  // Unchanged: the file still holds these bytes and is private, and rewriting costs two
  // flushes to disk.
  struct stat status = {};
  // A file whose mode is no longer 0600 fails this test and is replaced by a private one. After a
  // damaged Load mFileRead is false, so the file is written in any case.
  if (mFileRead && text == mFileText && stat(mPath.c_str(), &status) == 0 &&
      std::uint64_t(status.st_size) == text.size() && (status.st_mode & 0777) == 0600)
    return 0;
  std::string folder = FolderOf(mPath);
  if (int error = MakeFolders(folder)) return error;
  std::string temp = mPath + ".XXXXXX";
  // The temporary file lies in the same folder, because rename cannot cross file systems. mkostemp
  // writes the chosen name into temp.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // From here each step runs only while error is 0, so the first failure is the one returned;
  // close alone runs regardless.
  int error = fchmod(fd, 0600) != 0 ? errno : 0;
  if (!error) error = WriteAll(fd, text);
  // Flushed before the rename; otherwise a crash could leave the name on a file whose bytes never
  // reached the disk.
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && mDamaged) {
    // A second name for the damaged file; the rename below then replaces only the first.
    std::string kept = mPath + ".damaged";
    // link fails when the name exists, so an older kept file goes first. ENOENT from link means
    // the damaged file has gone and there is nothing to keep.
    unlink(kept.c_str());
    if (link(mPath.c_str(), kept.c_str()) != 0 && errno != ENOENT) error = errno;
  }
  if (!error && rename(temp.c_str(), mPath.c_str()) != 0) error = errno;
  // The members are not touched on failure, so mDamaged stays set and a later Save still keeps the
  // damaged file.
  if (error) {
    unlink(temp.c_str());
    return error;
  }
  mDamaged = false;
  mFileRead = true;
  mFileMissing = false;
  mIdentity = {};  // just written: its bytes tell
  mFileText = std::move(text);
  SyncFolder(folder);
  return 0;
}

bool CSettingsStore::FileUnchanged() const {
  // After a damaged or unreadable Load there is nothing to compare with.
  if (!mFileRead && !mFileMissing) return false;
  // The same file, not changed since the read (gPlatformPaths.settingsByIdentity); any
  // other answer of the status is settled by the bytes.
  struct stat status {};
  if (mIdentity.known && gPlatformPaths.settingsByIdentity && stat(mPath.c_str(), &status) == 0 &&
      IdentityOf(status) == mIdentity)
    return true;
  std::string text;
  const int error = ReadWholeFile(mPath, &text);
  // For a file that was missing, only its continued absence counts: even an empty file there now
  // is a change.
  return mFileMissing ? error == ENOENT : error == 0 && text == mFileText;
}
