// The program's global preferences: the preferences block that the document globals carry
// while the program runs, the key table that names and places every preference
// (data/preference_keys.tsv), and CGlobalPrefs, which moves them between the block and the
// settings store (platform/settings_store.h) at start and at every save, and answers the
// script functions GetAppPreference and SetAppPreference.
//
// Two stored forms live under one key path of the settings store: one value per preference,
// named by the key table, and the value "Blob": the "MooM" resource list of type 'pref'
// (foundation/blob_list.h) in which each preference is the resource of its key and id 1
// (big-endian: boolean and short 16 bits, long and date 32 bits, text a length byte and
// bytes, string the bytes alone). The mail password is kept in the credential store instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dates.h"
#include "foundation/types.h"
#include "platform/settings_store.h"
#include "script/script_value.h"
#include "storage/x_data_file.h"

constexpr std::size_t kPreferencesBlockSize = 2600;
// Byte offsets of the four variable-length strings of the block (safeScriptingPaths,
// an unnamed one, lastURL, another unnamed one); the block's own bytes there stay 0.
constexpr std::array<std::size_t, 4> kPrefsStringOffsets = {2200, 2232, 2264, 2568};

class CGlobal;

// A view of a preferences block: 2,600 bytes laid out by the key table (numbers in the
// machine's byte order, texts length-prefixed in fixed slots) and the four strings kept
// beside them, all owned elsewhere (the document globals, or a PreferencesStorage). Copying
// the view copies the pointers.
class PreferencesBlock {
 public:
  // bytes holds kPreferencesBlockSize bytes; strings are those at kPrefsStringOffsets.
  PreferencesBlock(unsigned char* bytes, const std::array<std::string*, 4>& strings)
      : mBytes(bytes), mStrings(strings) {}

  unsigned char* Bytes() const { return mBytes; }
  // Accessors of the members at a byte offset; an offset past the block is fatal.
  std::uint8_t Byte(std::size_t offset) const;
  void SetByte(std::size_t offset, std::uint8_t value);
  bool Boolean(std::size_t offset) const { return Byte(offset) != 0; }
  void SetBoolean(std::size_t offset, bool value) { SetByte(offset, value ? 1 : 0); }
  std::int16_t Short(std::size_t offset) const;
  void SetShort(std::size_t offset, std::int16_t value);
  std::int32_t Long(std::size_t offset) const;
  void SetLong(std::size_t offset, std::int32_t value);
  // The text of the slot of size bytes (length byte included); a length byte past the slot
  // reads as empty.
  std::string Text(std::size_t offset, std::size_t size) const;
  // Stores text, cut to size - 1 bytes without splitting a UTF-8 sequence; the rest of the
  // slot is zeroed.
  void SetText(std::size_t offset, std::size_t size, std::string_view text);
  // One of the four strings by its offset (kPrefsStringOffsets); fatal for another offset.
  std::string& StringAt(std::size_t offset);
  const std::string& StringAt(std::size_t offset) const;
  // The same bytes and strings.
  bool SameContents(const PreferencesBlock& other) const;

 private:
  unsigned char* mBytes;
  std::array<std::string*, 4> mStrings;
};

// The storage of a block of its own (scratch copies, tests). Copies copy the contents.
struct PreferencesStorageData {
  std::array<unsigned char, kPreferencesBlockSize> bytes{};
  std::array<std::string, 4> strings;
};
class PreferencesStorage : private PreferencesStorageData, public PreferencesBlock {
 public:
  PreferencesStorage() : PreferencesBlock(bytes.data(), Pointers()) {}
  PreferencesStorage(const PreferencesStorage& other)
      : PreferencesStorageData(other), PreferencesBlock(bytes.data(), Pointers()) {}
  PreferencesStorage& operator=(const PreferencesStorage& other) {
    PreferencesStorageData::operator=(other);
    return *this;
  }
  bool operator==(const PreferencesStorage& other) const { return SameContents(other); }

 private:
  std::array<std::string*, 4> Pointers() { return {&strings[0], &strings[1], &strings[2], &strings[3]}; }
};

// The preferences block of a document-globals instance (gGlobal's for the run).
PreferencesBlock PreferencesOf(CGlobal& global);

// The program's settings file and credentials file, in the settings folder
// (storage/settings_key.h SettingsFolder).
std::string SettingsFilePath();
std::string CredentialsFilePath();

// ---- The key table ----

enum class PrefType : std::uint8_t {
  kNone,       // named but never read or written
  kBoolean,
  kShort,
  kByteShort,  // passed as a short, kept in one byte of the block
  kLong,
  kDate,
  kText,       // length-prefixed text in a slot
  kString,     // one of the block's variable-length strings
  kSecret,     // a text kept in the credential store, never in the settings
};
enum class PrefGroup : std::uint8_t {
  kFirst,   // read only from a complete store (or for a query); else SetPreferenceDefaults
  kRest,    // always read, with the table's default
  kNone,    // never read or written
  kMarker,  // 'plst': written last by the per-value save, its presence marks a complete store
};
enum class PrefScriptAccess : std::uint8_t { kAllowed, kRefused, kUnnamed };

constexpr std::int32_t kPrefInProcessFlag = -1;  // offset of a preference kept in a process flag
constexpr std::int32_t kPrefNotInBlock = -2;

struct PrefKeyInfo {
  FourCharCode key = 0;
  std::string_view name;  // the value name in the settings store (the key table's text)
  PrefType type = PrefType::kNone;
  std::int32_t offset = kPrefNotInBlock;  // in the block, or kPrefInProcessFlag
  std::int32_t size = 0;                  // text slot size, length byte included
  PrefGroup group = PrefGroup::kNone;
  std::int32_t defaultNumber = 0;         // when missing from the store
  std::string_view defaultText;           // the key table's text
  bool hasPreset = false;                 // SetPreferenceDefaults sets it
  bool presetToday = false;               // ... to today's date
  std::int32_t presetNumber = 0;
  PrefScriptAccess script = PrefScriptAccess::kAllowed;
};

// Bytes the preference takes in the block: a text its slot, a short 2, a long or date 4,
// a boolean or byte-short 1; 0 for a string (kept beside the bytes) and for what is not in
// the block.
std::size_t PrefSlotWidth(const PrefKeyInfo& info);
// The rows of data/preference_keys.tsv, in store order, compiled with the program (a
// malformed table fails the build).
std::span<const PrefKeyInfo> PrefKeyTable();
// The row of key, or null.
const PrefKeyInfo* FindPrefKey(FourCharCode key);
// The boolean preference of key in gGlobal's block; false for a key not in the block.
bool BooleanPreference(const char (&key)[5]);
// The value name of key; a key not in the table gives its four characters.
std::string PrefKeyToValueName(FourCharCode key);
// The key of a value name (ASCII letters compared without case); 0 when unknown. Rows that
// scripts do not see by name ('qfox') are not found.
FourCharCode PrefValueNameToKey(std::string_view name);

// Process flags that two preferences are kept in, and the compositing switch copied from
// the block at every load.
extern bool gMailFormSeparateAddresses;  // 'mlAd'
extern bool gWhiteSidebars;              // 'albi'
// Whether the software update asks for beta updates: set by scripts alone, through the
// settable-only text useBetaUpdates (on for a text other than "" and "0"), never kept.
extern bool gRequestBetaUpdates;
extern bool gWindowsCompositing;         // 'comp'
// Sets the preference of a key kept in a process flag ('mlAd', 'albi'), saved with the
// others; fatal for a key kept elsewhere.
void SetFlagPreference(const char (&key)[5], bool value);

// The first group's presets (and 'lead', 'alfa', 'slow', 'hrt '); other values of the block
// are kept.
void SetPreferenceDefaults(PreferencesBlock& block);

// The recent-documents list keeps its entries in the blob's resource list ('RecF' 1..n):
// its owner installs these; the preferences load and save call them when set.
class CGlobalPrefs;
using PrefsListHook = void (*)(CGlobalPrefs* prefs);
extern PrefsListHook gLoadRecentListHook;
extern PrefsListHook gSaveRecentListHook;

// Moves the preferences between a block and the settings store. Uses resourceMap as the
// in-memory blob. One instance a run (gGlobalPrefs); main thread only.
class CGlobalPrefs : public CXDataFile {
 public:
  // A store on SettingsFilePath() and CredentialsFilePath().
  CGlobalPrefs();
  // A store on the given settings and credentials files (tests).
  CGlobalPrefs(std::string settingsPath, std::string credentialsPath);

  // ---- Typed accessors (key, id, value or default) ----
  // In a query (queryOutKey set) the puts store nothing and copy the value of that key into
  // *queryOutResult; while queryInKey is set, the gets of that key answer *queryInValue
  // when its kind suits the preference.
  void PutBooleanObject(FourCharCode key, std::int16_t id, bool value);
  bool GetBooleanObject(FourCharCode key, std::int16_t id, bool defaultValue);
  void PutShortObject(FourCharCode key, std::int16_t id, std::int16_t value);
  std::int16_t GetShortObject(FourCharCode key, std::int16_t id, std::int16_t defaultValue);
  void PutLongObject(FourCharCode key, std::int16_t id, std::int32_t value);
  std::int32_t GetLongObject(FourCharCode key, std::int16_t id, std::int32_t defaultValue);
  void PutPStringObject(FourCharCode key, std::int16_t id, ConstStr255Param value);
  // The stored text cut to capacity - 1 bytes (UTF-8 safe) into value; missing: empty.
  void GetPStringObject(FourCharCode key, std::int16_t id, StringPtr value, std::int32_t capacity);
  void PutStringObject(FourCharCode key, std::int16_t id, const std::string& value);
  std::string GetStringObject(FourCharCode key, std::int16_t id);
  void PutDateObject(FourCharCode key, std::int16_t id, Date1904 value);
  Date1904 GetDateObject(FourCharCode key, std::int16_t id, Date1904 defaultValue);

  // The data file's typed interface, answered by the accessors above.
  void PutShortResource(FourCharCode type, std::int16_t id, std::int16_t value) override;
  void PutLongResource(FourCharCode type, std::int16_t id, std::int32_t value) override;
  void PutPStringResource(FourCharCode type, std::int16_t id, ConstStr255Param value) override;
  std::int16_t GetShortResource(FourCharCode type, std::int16_t id, std::int16_t defaultValue) override;
  std::int32_t GetLongResource(FourCharCode type, std::int16_t id, std::int32_t defaultValue) override;
  void PutStringResource(FourCharCode type, std::int16_t id, const std::string& value) override;
  std::string GetStringResource(FourCharCode type, std::int16_t id) override;

  // ---- Passes ----
  // Puts every preference of the block (the mail password into the credential store).
  void GatherPreferences(const PreferencesBlock& block);
  // Gets every preference into the block: the first group only from a complete store
  // (or in a query), else SetPreferenceDefaults; the rest always; then the fix-ups.
  void ApplyPreferences(PreferencesBlock& block);
  // Fills the block from the store: the per-value pass, then (unless headless) the blob
  // pass when the per-value store was not complete. Remembers the block for Save.
  void Load(PreferencesBlock& block);
  // Writes the remembered block: the blob (unless headless) and every value, 'plst' last,
  // in one replacement of the settings file. False when the file could not be written.
  // A block, process flags and blob the same as the file held at the last complete Load
  // or Save write nothing, whatever the file holds now.
  bool Save();
  bool Save(const PreferencesBlock& block);

  // Starts from a store loaded elsewhere (the start-up's, which the cloud gateways' addresses
  // were read from): the next Load or Save takes it while the file still holds what it read,
  // and reads the file afresh once it does not. The store must be as its Load left it.
  void StartFrom(std::unique_ptr<CSettingsStore> loaded) { mKeptStore = std::move(loaded); }

  // Reads the "Blob" value into resourceMap (the current key path, else the former
  // product's). 0, or the blob reader's 997-999; a missing value leaves the map empty.
  OSErr ReadPrefsBlob();
  // Stores resourceMap as the "Blob" value of the key path in store.
  OSErr WritePrefsBlob(CSettingsStore& store);

  // ---- Script access ----
  // The value of the named preference: a number, date or text; the error value 42 for an
  // unknown name, a preference that is not read or written, a string or a secret.
  void GetAppPreference(std::string_view name, ScriptValue* result);
  // Reloads the preferences with the named one taking value (when its kind suits) and
  // saves them all. An unknown name, 'safeScriptingPaths' or the mail password logs
  // "[ERROR] invalid pref name value" and changes nothing. useBetaUpdates, named outside
  // the key table, sets gRequestBetaUpdates from a text and nothing else.
  void SetAppPreference(std::string_view name, const ScriptValue& value);

  // The key path: "Software\Vostrel\<product and edition>\Preferences".
  std::string keyPath;
  bool loaded = false;         // a "Blob" value was read
  bool perValue = false;       // the typed accessors address the per-value store
  bool markerFound = false;    // the last per-value pass found 'plst'
  FourCharCode queryOutKey = 0;
  ScriptValue* queryOutResult = nullptr;
  FourCharCode queryInKey = 0;
  const ScriptValue* queryInValue = nullptr;

 private:
  void SetUp();
  // ReadPrefsBlob from a store already loaded (null: the file could not be read).
  OSErr ReadPrefsBlob(const CSettingsStore* store);
  // The settings file's contents as a store, and the load's result in error: the store the
  // last Load read or the last Save wrote while the file is unchanged since (a save at exit
  // then parses nothing), else a fresh load.
  std::unique_ptr<CSettingsStore> StoreAsFileHolds(int& error);
  // The value named for key in the open store, or null.
  const SettingValue* StoredValue(FourCharCode key) const;
  void StoreValue(FourCharCode key, const SettingValue& value);
  // The resource (cursor 0) for a blob get, or null.
  CResource* BlobResource(FourCharCode key, std::int16_t id);
  // A fresh resource for a blob put.
  CResource* NewBlobResource(FourCharCode key, std::int16_t id);
  // True when key is being queried: the value went to the result instead of the store.
  bool Queried(FourCharCode key) const { return queryOutKey != 0 && key == queryOutKey; }
  const ScriptValue* QueryIn(FourCharCode key, std::int32_t kind) const;
  // The number accessors' one body: a 16-bit or 32-bit T, big-endian in the blob, a number
  // in the per-value store, the script value's number (held to T's range) in a query.
  template <class T>
  void PutNumber(FourCharCode key, std::int16_t id, T value);
  template <class T>
  T GetNumber(FourCharCode key, std::int16_t id, T defaultValue);
  std::string GetSecret(FourCharCode key);
  void PutSecret(FourCharCode key, const std::string& secret);
  // What the settings file holds, as a save would write it, after a Load that read a
  // complete store or after a Save: the block, the process flags and the blob's bytes.
  struct Written {
    PreferencesStorage block;
    bool mailFormSeparateAddresses = false;
    bool whiteSidebars = false;
    std::string blob;
  };
  // Puts block into resourceMap as a save writes the blob: the password left out, the
  // recent list put.
  void GatherBlob(const PreferencesBlock& block);
  // Records block and the blob of store as written (headless: no blob).
  void NoteWritten(const PreferencesBlock& block, const CSettingsStore& store);
  // True when a Save of block would write what mWritten records.
  bool SameAsWritten(const PreferencesBlock& block);

  std::string mSettingsPath;
  std::string mCredentialsPath;
  CSettingsStore* mOpenStore = nullptr;  // the open key's store during a per-value pass
  std::optional<PreferencesBlock> mBlock;  // the block of the last Load
  std::unique_ptr<CSettingsStore> mKeptStore;  // as the file held it at the last Load or Save
  std::optional<Written> mWritten;  // none while the file may lack what a save writes
};

// The preferences object of the run; null until LoadGlobalPreferences.
extern CGlobalPrefs* gGlobalPrefs;
// Start-up (the composition root): the settings file as loaded once for the run's readers;
// the preferences object LoadGlobalPreferences makes starts from it (CGlobalPrefs::StartFrom).
void HandStartupSettings(std::unique_ptr<CSettingsStore> loaded);
// Program start: makes the number formatter and gGlobalPrefs when missing and loads block (the document globals'
// preferences block: PreferencesOf(*gGlobal)) from the store.
void LoadGlobalPreferences(PreferencesBlock block);
// Saves the block of the last load; false when nothing was loaded or the write failed.
bool SaveGlobalPreferences();
// The script built-ins' entries (no-ops while gGlobalPrefs is null; Get then answers 42).
void GetAppPreference(std::string_view name, ScriptValue* result);
void SetAppPreference(std::string_view name, const ScriptValue& value);

// The byte offset in the preferences block of the preference of that four-letter key (0
// for a key the table does not hold).
std::size_t PreferenceOffset(const char (&key)[5]);

// The last log-in to a server (lastVHLoginTime, a date-time), recorded by the server
// connection: for 25 days after it the software update holds back its internet check, as
// the program updates from its server.
void NoteServerLogIn();
bool ServerLogInIsRecent();
