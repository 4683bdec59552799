/*
 * Moves the preferences between a fixed byte block in the document globals and the settings file.
 * Two walks over one key table do the work: GatherPreferences writes out what the block holds and
 * ApplyPreferences fills it. Both use the same Put and Get methods, whose route depends on state
 * set beforehand: a script's question or value, named values in an open store, or resources in a
 * binary blob. Load tries the named values, then the blob, then defaults; Save writes the blob
 * before the values and puts the marker last. Passwords go to the credential store.
 */
#include "documents/global_preferences.h"

#include "documents/global.h"
#include "documents/preference_key_rows.h"
#include "foundation/dates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "foundation/app_flags.h"
#include "foundation/blob_list.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/ui_port.h"
#include "storage/settings_key.h"


// PreferencesBlock checks its offsets against kPreferencesBlockSize while the bytes belong to
// CGlobal, so with unequal sizes an offset could pass the check and still lie outside the buffer.
static_assert(kGlobalPreferencesSize == kPreferencesBlockSize, "the document globals hold the whole block");

bool gMailFormSeparateAddresses = true;
bool gWhiteSidebars = false;
bool gWindowsCompositing = true;
bool gRequestBetaUpdates = false;
PrefsListHook gLoadRecentListHook = nullptr;
PrefsListHook gSaveRecentListHook = nullptr;
// Keep these values equal to the initialisers above, so that a reset process starts from the same
// state as a fresh one.
const ProcessStateReset kResetPreferenceFlags([] {
  // The settings are read again, from the settings file of the next run, at their next use.
  if (gGlobalPrefs) gGlobalPrefs->Dispose();
  gGlobalPrefs = nullptr;
  gMailFormSeparateAddresses = true;
  gWhiteSidebars = false;
  gWindowsCompositing = true;
  gRequestBetaUpdates = false;
  gLoadRecentListHook = nullptr;
  gSaveRecentListHook = nullptr;
});
// Null until LoadGlobalPreferences makes the object, so the program-wide entries at the end test
// it before use.
CGlobalPrefs* gGlobalPrefs = nullptr;

namespace {

// The start-up's loaded settings until the preferences object is made.
std::unique_ptr<CSettingsStore>& StartupSettings() {
  // A static inside the function is made at first use, so it exists whatever the order in which
  // other static objects are initialised.
  static std::unique_ptr<CSettingsStore> settings;
  return settings;
}
const ProcessStateReset kResetStartupSettings([] { StartupSettings().reset(); });

constexpr FourCharCode kPrefsListType = MakeFourCharCode("pref");
// A stored true under this key says that a complete per-value save was made. ApplyPreferences
// reads the kFirst rows only when it is found or a script is setting a value.
constexpr FourCharCode kMarkerKey = MakeFourCharCode("plst");
constexpr FourCharCode kSecretKey = MakeFourCharCode("spas");  // the mail password
constexpr FourCharCode kMailFlagKey = MakeFourCharCode("mlAd");
constexpr FourCharCode kSidebarFlagKey = MakeFourCharCode("albi");
// The table's preferences all use this one resource number, so the key alone tells them apart in
// the blob.
constexpr std::int16_t kPrefId = 1;
// The settable-only name of the request for beta updates (a process flag, not in the table).
constexpr std::string_view kBetaUpdatesName = "useBetaUpdates";
// One binary value under the key path, beside the named values, that holds the whole resource map.
constexpr std::string_view kBlobValueName = "Blob";
// The key path of the former product, read when the current one holds no "Blob".
constexpr std::string_view kFormerKeyPath = "Software\\Vostrel\\Brantovale Zint 5\\Preferences";
// Per-value texts of this length or more are ignored.
constexpr std::size_t kMaxStoredTextBytes = 256;
// Date style of dates kept as text in the per-value store.
constexpr std::int32_t kStoredDateStyle = -6;

// Offsets of the preferences that the loading fix-ups and the font defaults touch.
constexpr std::size_t kShrinkOffset = 8;
constexpr std::size_t kJoinSelectOffset = 15;
constexpr std::size_t kUpdatePeriodOffset = 234;
constexpr std::size_t kBackupPeriodOffset = 661;
constexpr std::size_t kBackupAutoOffset = 662;
constexpr std::size_t kCompositingOffset = 930;
constexpr std::size_t kListFontOffset = 2049;
constexpr std::size_t kListFontSizeOffset = 2114;
constexpr std::size_t kReportFontOffset = 1985;
constexpr std::size_t kReportFontSizeOffset = 2116;
// The length byte is included, so a font name has at most 63 bytes.
constexpr std::size_t kFontSlotSize = 64;

bool SameNameCaseless(std::string_view a, std::string_view b) {
  return CompareBytesCaseless(a.data(), std::int32_t(a.size()), b.data(), std::int32_t(b.size())) == 0;
}

// The number of a script value for an integer preference: truncated and held to the range
// of T (NaN gives 0).
template <class T>
T ClampedInteger(double number) {
  // NaN has to go first because it fails both range tests below and would reach the cast. For a
  // 16-bit T, 70000.9 gives 32767 and -3.7 gives -3.
  if (std::isnan(number)) return 0;
  double truncated = std::trunc(number);
  // The limits are compared as doubles before the cast, since converting a double outside the
  // range of T is undefined behaviour.
  if (truncated <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (truncated >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(truncated);
}

// The first capacity - 1 bytes of text, not splitting a UTF-8 sequence.
std::string_view CutText(std::string_view text, std::size_t capacity) {
  // One byte is set aside for the slot's length byte, so a 64-byte slot takes 63 bytes of text.
  // Capacity 0 is tested because the unsigned subtraction would wrap to a huge number.
  std::size_t room = capacity > 0 ? capacity - 1 : 0;
  if (text.size() <= room) return text;
  return text.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), room));
}

// Table rows whose offset is kPrefInProcessFlag must have their key here; a new one that is not
// added fails at its first read, write or preset.
bool* ProcessFlagOf(FourCharCode key) {
  if (key == kMailFlagKey) return &gMailFormSeparateAddresses;
  if (key == kSidebarFlagKey) return &gWhiteSidebars;
  BV_FAIL("preference without a process flag");
}

}  // namespace

// Changes the flag in memory only. SameAsWritten compares both flags with the last written state,
// so the next Save notices the change.
void SetFlagPreference(const char (&key)[5], bool value) { *ProcessFlagOf(MakeFourCharCode(key)) = value; }

namespace {

// Reading, storing and deleting all build the name here; a change to either part would leave
// passwords already kept under the old name unfound.
std::string SecretTarget(FourCharCode key) {
  return CredentialTarget(PrefKeyToValueName(key), PStrToString(ProductName));
}

// Reads a date written in the fixed style -6 (day first, '/' between the parts). The
// foundation's parser follows the formatter's date order and separator, so both are set to
// that form for the parse and put back.
Date1904 ParseStoredDate(const std::string& text) {
  Str255 pascal;
  CToPStr(text.c_str(), pascal);
  // This object must stay alive across the parse, as the formatter's form is put back when it goes
  // out of scope. With day first, 5/3 is the fifth of March.
  const StDateForm dayFirst('1', '/');
  return ParseDateByFormat(kStoredDateStyle, pascal);
}

void ShowRegistryError(int error) {
  std::string text = "Got a registry error " + std::to_string(error);
  DoAlert(text.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

// ---- PreferencesBlock ----

namespace {

// The n bytes at offset of the block; fatal when they run past its end.
unsigned char* BlockSpan(unsigned char* bytes, std::size_t offset, std::size_t n) {
  // The subtraction comes after the offset test so that it cannot wrap, and the sum offset + n is
  // avoided because it could. In the 2,600-byte block, offset 2598 with n = 4 leaves 2 bytes and
  // fails.
  if (offset > kPreferencesBlockSize || n > kPreferencesBlockSize - offset)
    BV_FAIL("offset outside the preferences block");
  return bytes + offset;
}

// Numbers of the block, in the machine's byte order.
template <class T>
T ReadNative(unsigned char* bytes, std::size_t offset) {
  T value;
  // The block is plain bytes and an offset need not be aligned for T, so the number is copied out
  // rather than read through a cast pointer.
  std::memcpy(&value, BlockSpan(bytes, offset, sizeof value), sizeof value);
  return value;
}

template <class T>
void WriteNative(unsigned char* bytes, std::size_t offset, T value) {
  std::memcpy(BlockSpan(bytes, offset, sizeof value), &value, sizeof value);
}

}  // namespace

// Const covers the view only: mBytes points to storage outside the object, which is why the same
// helper serves the const getters and the setters.
std::uint8_t PreferencesBlock::Byte(std::size_t offset) const { return *BlockSpan(mBytes, offset, 1); }

void PreferencesBlock::SetByte(std::size_t offset, std::uint8_t value) { *BlockSpan(mBytes, offset, 1) = value; }

std::int16_t PreferencesBlock::Short(std::size_t offset) const { return ReadNative<std::int16_t>(mBytes, offset); }

void PreferencesBlock::SetShort(std::size_t offset, std::int16_t value) { WriteNative(mBytes, offset, value); }

std::int32_t PreferencesBlock::Long(std::size_t offset) const { return ReadNative<std::int32_t>(mBytes, offset); }

void PreferencesBlock::SetLong(std::size_t offset, std::int32_t value) { WriteNative(mBytes, offset, value); }

std::string PreferencesBlock::Text(std::size_t offset, std::size_t size) const {
  const unsigned char* slot = BlockSpan(mBytes, offset, size);
  std::size_t length = slot[0];
  // A length byte that cannot fit reads as an empty text: in a 64-byte slot, 64 and above. Size 0
  // is tested first because size - 1 would wrap.
  if (size == 0 || length > size - 1) return {};
  return std::string(reinterpret_cast<const char*>(slot + 1), length);
}

void PreferencesBlock::SetText(std::size_t offset, std::size_t size, std::string_view text) {
  if (size == 0) BV_FAIL("empty text slot");
  unsigned char* slot = BlockSpan(mBytes, offset, size);
  std::string_view cut = CutText(text, size);
  // The whole slot is zeroed so that no tail of a longer former text stays behind; SameContents
  // compares raw bytes and would take such a tail for a change.
  std::memset(slot, 0, size);
  slot[0] = static_cast<unsigned char>(cut.size());
  std::memcpy(slot + 1, cut.data(), cut.size());
}

// The offset serves only as a name here: the string itself lives outside the block's bytes, and
// any offset but the listed ones is a broken invariant.
std::string& PreferencesBlock::StringAt(std::size_t offset) {
  for (std::size_t i = 0; i < kPrefsStringOffsets.size(); ++i)
    if (kPrefsStringOffsets[i] == offset) return *mStrings[i];
  BV_FAIL("no string at that offset of the preferences block");
}

const std::string& PreferencesBlock::StringAt(std::size_t offset) const {
  // Shares the search with the other overload; the result is const again for the caller.
  return const_cast<PreferencesBlock*>(this)->StringAt(offset);
}

// Compares every byte, those between the slots included, and then the strings, which the bytes do
// not cover.
bool PreferencesBlock::SameContents(const PreferencesBlock& other) const {
  if (std::memcmp(mBytes, other.mBytes, kPreferencesBlockSize) != 0) return false;
  for (std::size_t i = 0; i < mStrings.size(); ++i)
    if (*mStrings[i] != *other.mStrings[i]) return false;
  return true;
}

// Makes a view, not a copy: what is set through it lands in the globals' own buffer and strings,
// so it must not outlive them. The strings are put in the order of kPrefsStringOffsets because
// StringAt finds them by that index.
PreferencesBlock PreferencesOf(CGlobal& global) {
  std::array<std::string*, 4> strings{};
  for (std::size_t i = 0; i < strings.size(); ++i) strings[i] = global.PreferenceString(kPrefsStringOffsets[i]);
  return PreferencesBlock(global.Preferences(), strings);
}

std::string SettingsFilePath() { return SettingsFolder() + "settings"; }
std::string CredentialsFilePath() { return SettingsFolder() + "credentials"; }

// ---- Key table ----

std::size_t PrefSlotWidth(const PrefKeyInfo& info) {
  // A negative offset marks a preference without a place in the block, so it takes up no bytes.
  if (info.offset < 0) return 0;
  switch (info.type) {
    case PrefType::kText:
    case PrefType::kSecret: return std::size_t(info.size);
    case PrefType::kShort: return 2;
    case PrefType::kLong:
    case PrefType::kDate: return 4;
    case PrefType::kBoolean:
    case PrefType::kByteShort: return 1;
    // Variable-length strings live beside the block and therefore have no width in it.
    case PrefType::kString:
    case PrefType::kNone: return 0;
  }
  return 0;
}

std::span<const PrefKeyInfo> PrefKeyTable() { return kPrefKeyRows; }

namespace {

// PrefKeyToValueName without a copy: the table's name, else the key's four characters
// written into spare.
std::string_view ValueNameView(FourCharCode key, std::array<char, 4>& spare) {
  // The view may point into spare, so spare has to outlive the result. A table name does not use
  // it.
  if (const PrefKeyInfo* info = FindPrefKey(key)) return info->name;
  // Takes the highest byte first: key 0x61626364 gives shifts of 24, 16, 8 and 0 and so the name
  // "abcd".
  for (int i = 0; i < 4; ++i) spare[std::size_t(i)] = char((key >> (24 - 8 * i)) & 0xFF);
  return {spare.data(), spare.size()};
}

}  // namespace

const PrefKeyInfo* FindPrefKey(FourCharCode key) {
  // A binary search over row numbers sorted by their rows' keys. The table itself may stand in any
  // order, but kPrefKeyRowsByKey must be kept sorted when rows are added, or existing keys will be
  // missed.
  auto found = std::lower_bound(kPrefKeyRowsByKey.begin(), kPrefKeyRowsByKey.end(), key,
                                [](std::uint16_t row, FourCharCode sought) { return kPrefKeyRows[row].key < sought; });
  // The search stops at the first key not below the sought one, which may be a different key or
  // the end, so both are ruled out before the row is returned.
  return found != kPrefKeyRowsByKey.end() && kPrefKeyRows[*found].key == key ? &kPrefKeyRows[*found] : nullptr;
}

bool BooleanPreference(const char (&key)[5]) {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  // An unknown key and a preference without a place in the block both read as false.
  return info && info->offset >= 0 && PreferencesOf(*gGlobal).Boolean(std::size_t(info->offset));
}

std::string PrefKeyToValueName(FourCharCode key) {
  std::array<char, 4> spare;
  return std::string(ValueNameView(key, spare));
}

FourCharCode PrefValueNameToKey(std::string_view name) {
  // Returns the first row whose name matches regardless of case; unnamed rows are passed over. The
  // result 0 means no such name, and the script entries test for it.
  for (const PrefKeyInfo& info : PrefKeyTable())
    if (info.script != PrefScriptAccess::kUnnamed && SameNameCaseless(info.name, name)) return info.key;
  return 0;
}

void SetPreferenceDefaults(PreferencesBlock& block) {
  for (const PrefKeyInfo& info : PrefKeyTable()) {
    // A row without a preset is left alone, so the block keeps whatever it held there.
    if (!info.hasPreset) continue;
    std::int32_t value = info.presetToday ? std::int32_t(DateToday()) : info.presetNumber;
    // Tested before the switch because this offset is a mark and not a position in the block.
    if (info.offset == kPrefInProcessFlag) {
      *ProcessFlagOf(info.key) = value != 0;
      continue;
    }
    switch (info.type) {
      case PrefType::kBoolean: block.SetBoolean(info.offset, value != 0); break;
      case PrefType::kShort: block.SetShort(info.offset, std::int16_t(value)); break;
      case PrefType::kByteShort: block.SetByte(info.offset, std::uint8_t(value)); break;
      case PrefType::kLong:
      case PrefType::kDate: block.SetLong(info.offset, value); break;
      default: BV_FAIL("preset of a preference that is not a number");
    }
  }
}

// ---- CGlobalPrefs ----

CGlobalPrefs::CGlobalPrefs() : mSettingsPath(SettingsFilePath()), mCredentialsPath(CredentialsFilePath()) {
  SetUp();
}

CGlobalPrefs::CGlobalPrefs(std::string settingsPath, std::string credentialsPath)
    : mSettingsPath(std::move(settingsPath)), mCredentialsPath(std::move(credentialsPath)) {
  SetUp();
}

void CGlobalPrefs::SetUp() {
  CXDataFile::Init();
  ResetResourceMap();
  // The product name is part of the path, so settings saved under another product name are not
  // found here.
  keyPath = "Software\\Vostrel\\" + PStrToString(ProductName) + "\\Preferences";
}

// Gives null when no store is open. The last stage of Load relies on this: a per-value pass
// without a store finds nothing and takes every default.
const SettingValue* CGlobalPrefs::StoredValue(FourCharCode key) const {
  std::array<char, 4> spare;
  return mOpenStore ? mOpenStore->GetValue(keyPath, ValueNameView(key, spare)) : nullptr;
}

void CGlobalPrefs::StoreValue(FourCharCode key, const SettingValue& value) {
  std::array<char, 4> spare;
  if (mOpenStore) mOpenStore->SetValue(keyPath, ValueNameView(key, spare), value);
}

CResource* CGlobalPrefs::BlobResource(FourCharCode key, std::int16_t id) {
  CResource* resource = resourceMap ? resourceMap->FindResource(key, id) : nullptr;
  // Rewinds the resource, so that a second read of the same preference starts at its first byte
  // again.
  if (resource) resource->cursor = 0;
  return resource;
}

CResource* CGlobalPrefs::NewBlobResource(FourCharCode key, std::int16_t id) {
  if (!resourceMap) ResetResourceMap();
  resourceMap->modified = true;
  return ::NewResource(resourceMap, key, id);
}

const ScriptValue* CGlobalPrefs::QueryIn(FourCharCode key, std::int32_t kind) const {
  // The kind must match as well as the key. If a script gives a text for a number preference, this
  // returns null and the getter goes on to the stored value.
  if (queryInKey == 0 || key != queryInKey || !queryInValue || queryInValue->kind != kind) return nullptr;
  return queryInValue;
}

template <class T>
void CGlobalPrefs::PutNumber(FourCharCode key, std::int16_t id, T value) {
  // While a query runs nothing is stored: the asked key fills the result and the other keys fall
  // through silently. That lets one ordinary GatherPreferences walk answer for a single name.
  if (queryOutKey) {
    if (Queried(key) && queryOutResult) queryOutResult->SetNumber(value);
    return;
  }
  // Widened with its sign before it becomes unsigned: the short -6 is stored as 0xFFFFFFFA, and
  // the cast to T in GetNumber turns that back into -6.
  if (perValue) return StoreValue(key, SettingValue::Number(std::uint32_t(std::int32_t(value))));
  CResource* resource = NewBlobResource(key, id);
  // The blob keeps 4-byte and 2-byte numbers in different forms. GetNumber chooses by the same
  // test, so a preference must be read with the width it was written with.
  if constexpr (sizeof(T) == 4) {
    resource->PutLong(value);
  } else {
    resource->PutShort(value);
  }
}

template <class T>
T CGlobalPrefs::GetNumber(FourCharCode key, std::int16_t id, T defaultValue) {
  // A value given by a script wins over both stores and is held to the range of T.
  if (const ScriptValue* given = QueryIn(key, kValueNumber)) return ClampedInteger<T>(given->payload.number);
  if (perValue) {
    const SettingValue* value = StoredValue(key);
    // A value of another kind counts as absent and gives the default.
    return value && value->kind == SettingKind::kNumber ? T(value->number) : defaultValue;
  }
  CResource* resource = BlobResource(key, id);
  if (!resource) return defaultValue;
  if constexpr (sizeof(T) == 4) {
    return resource->GetLong();
  } else {
    return resource->GetShort();
  }
}

void CGlobalPrefs::PutBooleanObject(FourCharCode key, std::int16_t id, bool value) {
  // Booleans travel as shorts of 1 or 0 on every route, so a query answers them as numbers too.
  // Any number but 0 reads back as true.
  PutNumber<std::int16_t>(key, id, value ? 1 : 0);
}

bool CGlobalPrefs::GetBooleanObject(FourCharCode key, std::int16_t id, bool defaultValue) {
  return GetNumber<std::int16_t>(key, id, defaultValue ? 1 : 0) != 0;
}

void CGlobalPrefs::PutShortObject(FourCharCode key, std::int16_t id, std::int16_t value) { PutNumber(key, id, value); }

std::int16_t CGlobalPrefs::GetShortObject(FourCharCode key, std::int16_t id, std::int16_t defaultValue) {
  return GetNumber(key, id, defaultValue);
}

void CGlobalPrefs::PutLongObject(FourCharCode key, std::int16_t id, std::int32_t value) { PutNumber(key, id, value); }

std::int32_t CGlobalPrefs::GetLongObject(FourCharCode key, std::int16_t id, std::int32_t defaultValue) {
  return GetNumber(key, id, defaultValue);
}

void CGlobalPrefs::PutPStringObject(FourCharCode key, std::int16_t id, ConstStr255Param value) {
  if (queryOutKey) {
    if (Queried(key) && queryOutResult) queryOutResult->SetText(PStrToString(value));
    return;
  }
  if (perValue) return StoreValue(key, SettingValue::Text(PStrToString(value)));
  NewBlobResource(key, id)->PutPString(value);
}

void CGlobalPrefs::GetPStringObject(FourCharCode key, std::int16_t id, StringPtr value, std::int32_t capacity) {
  // The capacity counts the length byte, and at least 1 is assumed so that the length byte can be
  // written. The text then has room - 1 bytes.
  std::size_t room = std::size_t(std::max(capacity, 1));
  // Emptied first, so that each early return below leaves an empty string, which ApplyPreferences
  // replaces with the table's default.
  value[0] = 0;
  if (const ScriptValue* given = QueryIn(key, kValueText)) {
    StringToPStr(given->Text(), value, room - 1);
    return;
  }
  if (perValue) {
    const SettingValue* stored = StoredValue(key);
    if (!stored || stored->kind != SettingKind::kText) return;
    if (stored->bytes.size() >= kMaxStoredTextBytes) {
      LogMessage("[ERROR] CGlobalPrefs::GetPStringObject bad length");
      return;
    }
    StringToPStr(stored->bytes, value, room - 1);
    return;
  }
  CResource* resource = BlobResource(key, id);
  if (!resource) return;
  // GetPString is given no capacity, so the text is read into a full-size string first and cut to
  // the caller's room afterwards.
  Str255 text;
  resource->GetPString(text);
  StringToPStr(PStrToString(text), value, room - 1);
}

void CGlobalPrefs::PutStringObject(FourCharCode key, std::int16_t id, const std::string& value) {
  if (queryOutKey) return;  // strings are not answered to queries
  if (perValue) return StoreValue(key, SettingValue::Text(value));
  // Written as bare bytes without a length; GetStringObject takes the resource's size as the
  // length, so a string may be longer than 255 bytes.
  NewBlobResource(key, id)->PutBytes(value.data(), std::int32_t(value.size()));
}

std::string CGlobalPrefs::GetStringObject(FourCharCode key, std::int16_t id) {
  if (perValue) {
    const SettingValue* value = StoredValue(key);
    return value && value->kind == SettingKind::kText ? value->bytes : std::string();
  }
  CResource* resource = BlobResource(key, id);
  if (!resource || !resource->data) return {};
  return std::string(*resource->data, GetHandleSize(resource->data));
}

void CGlobalPrefs::PutDateObject(FourCharCode key, std::int16_t id, Date1904 value) {
  // Checked before the route is chosen, so dates need the formatter even when they go to the blob
  // or answer a query.
  if (!gNumFormatter) BV_FAIL("no date parser");
  if (queryOutKey) {
    if (Queried(key) && queryOutResult) queryOutResult->SetDate(value);
    return;
  }
  // A named date value is text in the fixed style, while the blob holds the 32-bit number.
  // GetDateObject therefore expects a text here and takes any other kind as absent.
  if (perValue) {
    Str255 text;
    gNumFormatter->FormatDate(kStoredDateStyle, value, text);
    return StoreValue(key, SettingValue::Text(PStrToString(text)));
  }
  NewBlobResource(key, id)->PutLong(std::int32_t(value));
}

Date1904 CGlobalPrefs::GetDateObject(FourCharCode key, std::int16_t id, Date1904 defaultValue) {
  if (!gNumFormatter) BV_FAIL("no date parser");
  if (const ScriptValue* given = QueryIn(key, kValueDate)) return given->payload.date;
  if (perValue) {
    const SettingValue* value = StoredValue(key);
    if (!value || value->kind != SettingKind::kText) return defaultValue;
    return ParseStoredDate(value->bytes);
  }
  CResource* resource = BlobResource(key, id);
  return resource ? Date1904(resource->GetLong()) : defaultValue;
}

// The Resource methods from here on only forward, so they follow whichever route is set at the
// moment of the call.
void CGlobalPrefs::PutShortResource(FourCharCode type, std::int16_t id, std::int16_t value) {
  PutShortObject(type, id, value);
}
void CGlobalPrefs::PutLongResource(FourCharCode type, std::int16_t id, std::int32_t value) {
  PutLongObject(type, id, value);
}
void CGlobalPrefs::PutPStringResource(FourCharCode type, std::int16_t id, ConstStr255Param value) {
  PutPStringObject(type, id, value);
}
std::int16_t CGlobalPrefs::GetShortResource(FourCharCode type, std::int16_t id, std::int16_t defaultValue) {
  return GetShortObject(type, id, defaultValue);
}
std::int32_t CGlobalPrefs::GetLongResource(FourCharCode type, std::int16_t id, std::int32_t defaultValue) {
  return GetLongObject(type, id, defaultValue);
}
void CGlobalPrefs::PutStringResource(FourCharCode type, std::int16_t id, const std::string& value) {
  PutStringObject(type, id, value);
}
std::string CGlobalPrefs::GetStringResource(FourCharCode type, std::int16_t id) {
  return GetStringObject(type, id);
}

std::string CGlobalPrefs::GetSecret(FourCharCode key) {
  std::string secret;
  // The result of the read is not examined; ApplyPreferences takes an empty secret to mean that
  // none is kept.
  CCredentialStore(mCredentialsPath).ReadCredential(SecretTarget(key), &secret);
  return secret;
}

void CGlobalPrefs::PutSecret(FourCharCode key, const std::string& secret) {
  CCredentialStore store(mCredentialsPath);
  std::string target = SecretTarget(key);
  // An empty password removes the credential. Removing one that was never there reports
  // kCredentialNotFound, which is an ordinary outcome and is not logged.
  int error = secret.empty() ? store.DeleteCredential(target) : store.StoreCredential(target, secret);
  if (error && error != kCredentialNotFound)
    LogMessage("[ERROR] could not keep %s in the credential store (%d)", PrefKeyToValueName(key).c_str(), error);
}

void CGlobalPrefs::GatherPreferences(const PreferencesBlock& block) {
  for (const PrefKeyInfo& info : PrefKeyTable()) {
    FourCharCode key = info.key;
    switch (info.type) {
      case PrefType::kNone: break;
      case PrefType::kBoolean:
        // The marker is left out of the walk because Save writes it by itself after the other
        // values.
        if (info.group == PrefGroup::kMarker) break;
        PutBooleanObject(key, kPrefId,
                         info.offset == kPrefInProcessFlag ? *ProcessFlagOf(key) : block.Boolean(info.offset));
        break;
      case PrefType::kShort: PutShortObject(key, kPrefId, block.Short(info.offset)); break;
      // A one-byte number is stored as a short; ApplyPreferences narrows it again when reading.
      case PrefType::kByteShort: PutShortObject(key, kPrefId, block.Byte(info.offset)); break;
      case PrefType::kLong: PutLongObject(key, kPrefId, block.Long(info.offset)); break;
      case PrefType::kDate: PutDateObject(key, kPrefId, Date1904(block.Long(info.offset))); break;
      case PrefType::kText: {
        Str255 text;
        StringToPStr(block.Text(info.offset, info.size), text);
        PutPStringObject(key, kPrefId, text);
        break;
      }
      case PrefType::kString: PutStringObject(key, kPrefId, block.StringAt(info.offset)); break;
      case PrefType::kSecret:
        // Kept in the credential store, once a save (the per-value pass), never answered.
        if (!queryOutKey && perValue) PutSecret(key, block.Text(info.offset, info.size));
        break;
    }
  }
}

void CGlobalPrefs::ApplyPreferences(PreferencesBlock& block) {
  // With neither a per-value pass nor a blob that was read there is nothing to apply, and the
  // block stays as it is.
  if (!perValue && !loaded) return;
  markerFound = GetBooleanObject(kMarkerKey, kPrefId, false);
  // Without the marker the presets are set and the kFirst rows are not read, so they keep them. A
  // script's value forces the reading, as its row might otherwise be skipped and the value lost.
  bool readFirst = markerFound || queryInKey != 0;
  if (!readFirst) SetPreferenceDefaults(block);

  for (const PrefKeyInfo& info : PrefKeyTable()) {
    if (info.group == PrefGroup::kNone || info.group == PrefGroup::kMarker) continue;
    if (info.group == PrefGroup::kFirst && !readFirst) continue;
    FourCharCode key = info.key;
    switch (info.type) {
      case PrefType::kNone: break;
      case PrefType::kBoolean: {
        bool value = GetBooleanObject(key, kPrefId, info.defaultNumber != 0);
        if (info.offset == kPrefInProcessFlag)
          *ProcessFlagOf(key) = value;
        else
          block.SetBoolean(info.offset, value);
        break;
      }
      case PrefType::kShort:
        block.SetShort(info.offset, GetShortObject(key, kPrefId, std::int16_t(info.defaultNumber)));
        break;
      case PrefType::kByteShort:
        block.SetByte(info.offset, std::uint8_t(GetShortObject(key, kPrefId, std::int16_t(info.defaultNumber))));
        break;
      case PrefType::kLong: block.SetLong(info.offset, GetLongObject(key, kPrefId, info.defaultNumber)); break;
      case PrefType::kDate:
        block.SetLong(info.offset, std::int32_t(GetDateObject(key, kPrefId, Date1904(info.defaultNumber))));
        break;
      case PrefType::kText: {
        Str255 text;
        GetPStringObject(key, kPrefId, text, info.size);
        // An empty stored text and a missing one look alike here, and both take the table's
        // default.
        block.SetText(info.offset, info.size, text[0] ? PStrToString(text) : info.defaultText);
        break;
      }
      case PrefType::kString: {
        std::string value = GetStringObject(key, kPrefId);
        block.StringAt(info.offset) = value.empty() ? info.defaultText : value;
        break;
      }
      case PrefType::kSecret: {
        std::string secret = GetSecret(key);
        if (secret.empty()) {
          // A password that an older version kept among the settings moves to the
          // credential store at the next save.
          Str255 text;
          GetPStringObject(key, kPrefId, text, info.size);
          secret = PStrToString(text);
        }
        block.SetText(info.offset, info.size, secret);
        break;
      }
    }
  }

  // Fix-ups after reading.
  block.SetBoolean(kShrinkOffset, true);
  // This flag and the one set just before are turned on at every load, so a stored false never
  // outlasts it.
  block.SetBoolean(kJoinSelectOffset, true);
  if (block.Byte(kUpdatePeriodOffset) == 0) block.SetByte(kUpdatePeriodOffset, 1);
  // A zero period becomes 7 and turns the automatic backup off with it; a stored period other than
  // zero leaves that flag as read.
  if (block.Byte(kBackupPeriodOffset) == 0) {
    block.SetByte(kBackupPeriodOffset, 7);
    block.SetBoolean(kBackupAutoOffset, false);
  }
  // A last guard for the fonts: an empty name or a size of 0 gets a usable value even when the
  // table's default is itself empty or zero.
  if (block.Text(kListFontOffset, kFontSlotSize).empty()) block.SetText(kListFontOffset, kFontSlotSize, "Tahoma");
  if (block.Short(kListFontSizeOffset) == 0) block.SetShort(kListFontSizeOffset, 9);
  if (block.Text(kReportFontOffset, kFontSlotSize).empty()) block.SetText(kReportFontOffset, kFontSlotSize, "Verdana");
  if (block.Short(kReportFontSizeOffset) == 0) block.SetShort(kReportFontSizeOffset, 8);
}

OSErr CGlobalPrefs::ReadPrefsBlob() {
  CSettingsStore store(mSettingsPath);
  // A store that fails to load is passed on as null, which ends with an empty map and noErr.
  return ReadPrefsBlob(store.Load() == 0 ? &store : nullptr);
}

OSErr CGlobalPrefs::ReadPrefsBlob(const CSettingsStore* store) {
  ResetResourceMap();
  loaded = false;
  // A missing blob is no error. Callers have to look at loaded to learn whether anything was read,
  // since noErr comes back either way.
  if (!store) return noErr;
  const SettingValue* blob = store->GetValue(keyPath, kBlobValueName);
  if (!blob) blob = store->GetValue(kFormerKeyPath, kBlobValueName);
  if (!blob || blob->kind != SettingKind::kBinary) return noErr;
  Handle data = nullptr;
  if (PtrToHand(blob->bytes.data(), &data, std::int32_t(blob->bytes.size())) != noErr) FatalOSError(MemError());
  OSErr error = resourceMap->ReadFrom(data);
  // Released before the error is examined, so that both outcomes free it.
  DisposeHandle(data);
  if (error != noErr) {
    LogMessage("[ERROR] the preferences blob cannot be read (%d)", int(error));
    // Drops whatever the failed read may have put in the map, so that a later save starts from an
    // empty one.
    ResetResourceMap();
    return error;
  }
  loaded = true;
  return noErr;
}

OSErr CGlobalPrefs::WritePrefsBlob(CSettingsStore& store) {
  Handle blob = resourceMap->WriteTo(kPrefsListType);
  if (!blob) {
    ShowRegistryError(resourceMap->lastError);
    return resourceMap->lastError;
  }
  // Changes the store in memory only; the file is written when Save calls the store's own Save.
  store.SetValue(keyPath, kBlobValueName, SettingValue::Binary(std::string_view(*blob, GetHandleSize(blob))));
  DisposeHandle(blob);
  return noErr;
}

void CGlobalPrefs::Load(PreferencesBlock& block) {
  // Remembered for the Save without a block and for the script entries, which do nothing useful
  // before the first Load.
  mBlock = block;
  int error = 0;
  std::unique_ptr<CSettingsStore> held = StoreAsFileHolds(error);
  CSettingsStore& store = *held;
  if (error == kSettingsDamaged)
    LogMessage("[ERROR] the preferences file %s is damaged; defaults are used", store.Path().c_str());
  else if (error)
    LogMessage("[ERROR] the preferences file %s cannot be read (%d)", store.Path().c_str(), error);
  bool opened = error == 0 && store.KeyExists(keyPath);
  // No file at all is a first run, which is normal; a file without the key is not.
  if (!opened && (error != 0 || store.FileRead())) LogMessage("[ERROR] prf key not found");

  markerFound = false;
  // Stored dates cannot be read without the formatter, so without it the pass is skipped.
  if (opened && gNumFormatter) {
    perValue = true;
    mOpenStore = &store;
    ApplyPreferences(block);
    mOpenStore = nullptr;
    perValue = false;
    ReadPrefsBlob(&store);
    if (gLoadRecentListHook) gLoadRecentListHook(this);
    gWindowsCompositing = block.Boolean(kCompositingOffset);
  }
  // ApplyPreferences sets markerFound afresh, and the blob never receives a marker from
  // GatherPreferences. The per-value answer is therefore kept here and put back after the later
  // passes.
  bool marker = markerFound;
  bool applied = opened && gNumFormatter;

  if (!HeadlessFlag) {
    perValue = false;
    ReadPrefsBlob(error == 0 ? &store : nullptr);
    // With the marker present the named values are complete, and the blob is read only for the
    // recent-list hook. Without it, the blob's values replace those of the first pass.
    if (!marker && loaded) {
      ApplyPreferences(block);
      applied = true;
    }
    if (gLoadRecentListHook) gLoadRecentListHook(this);
  }

  // Nothing stored (a first run, or an unreadable store): every preference takes its
  // default, as a per-value pass over an empty store gives it.
  if (!applied && gNumFormatter) {
    // No store is open at this point, so each stored value is missing and gives its default; a
    // value given by a script is still taken.
    perValue = true;
    ApplyPreferences(block);
    perValue = false;
  }
  markerFound = marker;
  // A complete store read as it is (no value given by a script, no password left among the
  // settings, the blob beside the values unless headless) is what a save would write again.
  mWritten.reset();
  const PrefKeyInfo* secret = FindPrefKey(kSecretKey);
  if (error == 0 && marker && queryInKey == 0 && !(secret && store.GetValue(keyPath, secret->name)) &&
      (HeadlessFlag || store.GetValue(keyPath, kBlobValueName)))
    NoteWritten(block, store);
  // Read, never changed: the next Save starts from it while the file stays as read.
  if (error == 0) mKeptStore = std::move(held);
}

void CGlobalPrefs::NoteWritten(const PreferencesBlock& block, const CSettingsStore& store) {
  Written& written = mWritten.emplace(Written{});  // Written{}: clang cannot default-make a nested aggregate here
  // The bytes are copied because the block is a view of live storage. Keeping the view would
  // compare that storage with itself and never show a change.
  std::memcpy(written.block.Bytes(), block.Bytes(), kPreferencesBlockSize);
  for (std::size_t offset : kPrefsStringOffsets) written.block.StringAt(offset) = block.StringAt(offset);
  written.mailFormSeparateAddresses = gMailFormSeparateAddresses;
  written.whiteSidebars = gWhiteSidebars;
  // A headless run neither writes nor compares the blob, so it stays empty in the record.
  const SettingValue* blob = HeadlessFlag ? nullptr : store.GetValue(keyPath, kBlobValueName);
  if (blob) written.blob = blob->bytes;
}

bool CGlobalPrefs::SameAsWritten(const PreferencesBlock& block) {
  const Written& written = *mWritten;
  // The cheap comparisons come first; the blob is built only when the block and both flags agree.
  if (!block.SameContents(written.block) || gMailFormSeparateAddresses != written.mailFormSeparateAddresses ||
      gWhiteSidebars != written.whiteSidebars)
    return false;
  if (HeadlessFlag) return true;
  // The blob holds more than the block (the recent documents, window places): made as a
  // save makes it and compared whole.
  GatherBlob(block);
  Handle blob = resourceMap->WriteTo(kPrefsListType);
  if (!blob) return false;
  // Compared byte for byte. A mere difference in layout would count as a change and cost one more
  // write of the file, nothing else.
  const bool same = std::string_view(*blob, GetHandleSize(blob)) == written.blob;
  DisposeHandle(blob);
  return same;
}

void CGlobalPrefs::GatherBlob(const PreferencesBlock& block) {
  // The gathering must go to the resource map, not to the named values, so the route is set here
  // rather than left to the caller.
  perValue = false;
  GatherPreferences(block);
  // A blob read earlier may still hold the password, and GatherPreferences never touches it on
  // this route, so it is taken out before the map is written.
  if (const PrefKeyInfo* secret = FindPrefKey(kSecretKey)) resourceMap->DisposeResource(secret->key, kPrefId);
  if (gSaveRecentListHook) gSaveRecentListHook(this);
}

std::unique_ptr<CSettingsStore> CGlobalPrefs::StoreAsFileHolds(int& error) {
  // The kept store is moved out, so it serves once. If a save then fails, its half-made changes
  // vanish with it and the next call reads the file again.
  std::unique_ptr<CSettingsStore> store = std::move(mKeptStore);
  // Reused only for the same path and an unchanged file; otherwise a save would write old contents
  // over what has been stored there since.
  if (store && store->Path() == mSettingsPath && store->FileUnchanged()) {
    error = 0;
    return store;
  }
  store = std::make_unique<CSettingsStore>(mSettingsPath);
  error = store->Load();
  return store;
}

bool CGlobalPrefs::Save() {
  // Before the first Load there is no block to save.
  if (!mBlock) return false;
  return Save(*mBlock);
}

bool CGlobalPrefs::Save(const PreferencesBlock& block) {
  if (mWritten && SameAsWritten(block)) return true;  // nothing changed: the file is left as it is
  int error = 0;
  std::unique_ptr<CSettingsStore> held = StoreAsFileHolds(error);
  CSettingsStore& store = *held;
  // A damaged file is replaced by this save. Any other read error stops it, since the values
  // already in the file are not known and would be lost.
  if (error && error != kSettingsDamaged) {
    LogMessage("[ERROR] RegCreateKeyEx failed for %s", keyPath.c_str());
    return false;
  }
  const PrefKeyInfo* secret = FindPrefKey(kSecretKey);

  if (!HeadlessFlag) {
    GatherBlob(block);
    WritePrefsBlob(store);
  }

  perValue = true;
  // Opened only for the per-value pass: StoreValue writes nothing without it, and it must be
  // cleared again before the store is handed on.
  mOpenStore = &store;
  store.CreateKey(keyPath);
  GatherPreferences(block);
  // The gathering above has already passed the password to the credential store; only after that
  // is a copy among the settings removed.
  if (secret) store.DeleteValue(keyPath, secret->name);
  // Written after all the other values, so a store that has the marker also has the values it
  // vouches for.
  PutBooleanObject(kMarkerKey, kPrefId, true);
  mOpenStore = nullptr;
  perValue = false;

  error = store.Save();
  if (error) {
    ShowRegistryError(error);
    return false;
  }
  // Recorded only once the file is written, so that a failed save is not later taken for an
  // unchanged one.
  NoteWritten(block, store);
  mKeptStore = std::move(held);  // the file now holds it
  return true;
}

void CGlobalPrefs::GetAppPreference(std::string_view name, ScriptValue* result) {
  // The error is set beforehand and stays unless a Put method fills the result: for an unknown or
  // barred name, before the first Load, and for strings and secrets, which are not answered.
  result->SetError(42);
  FourCharCode key = PrefValueNameToKey(CutText(name, 256));
  const PrefKeyInfo* info = key ? FindPrefKey(key) : nullptr;
  if (!info || info->script != PrefScriptAccess::kAllowed || !mBlock) return;
  // From here until it is cleared, every Put method answers instead of storing. If it stayed set,
  // the next save would gather nothing.
  queryOutKey = key;
  queryOutResult = result;
  GatherPreferences(*mBlock);
  queryOutKey = 0;
  queryOutResult = nullptr;
}

void CGlobalPrefs::SetAppPreference(std::string_view name, const ScriptValue& value) {
  // Handled before the table lookup, which does not know this name. Only a text counts: an empty
  // one or "0" turns the flag off, any other turns it on, and other kinds change nothing.
  if (SameNameCaseless(kBetaUpdatesName, CutText(name, 256))) {
    if (value.kind == kValueText) gRequestBetaUpdates = !value.Text().empty() && value.Text() != "0";
    return;
  }
  FourCharCode key = PrefValueNameToKey(CutText(name, 256));
  const PrefKeyInfo* info = key ? FindPrefKey(key) : nullptr;
  if (!info || info->script != PrefScriptAccess::kAllowed) {
    LogMessage("[ERROR] invalid pref name value");
    return;
  }
  if (!mBlock) return;
  // The value goes in through an ordinary Load, which swaps it for the stored one at this key and
  // reads the other preferences from the store again. Such a load leaves no written record, so the
  // Save below does not stop at its unchanged test.
  queryInKey = key;
  queryInValue = &value;
  Load(*mBlock);
  queryInKey = 0;
  // The pointer is to the caller's value and must not be kept past this call.
  queryInValue = nullptr;
  Save();
}

// ---- Program-wide entries ----

void LoadGlobalPreferences(PreferencesBlock block) {
  StartNumFormatter();  // dates in the store are read through it
  if (!gGlobalPrefs) {
    gGlobalPrefs = new CGlobalPrefs;
    // The settings read during start-up are handed over once, when the object is made; later loads
    // rely on the store kept by the object itself.
    gGlobalPrefs->StartFrom(std::move(StartupSettings()));
  }
  gGlobalPrefs->Load(block);
}

void HandStartupSettings(std::unique_ptr<CSettingsStore> loaded) { StartupSettings() = std::move(loaded); }

bool SaveGlobalPreferences() { return gGlobalPrefs && gGlobalPrefs->Save(); }

void GetAppPreference(std::string_view name, ScriptValue* result) {
  if (!gGlobalPrefs) {
    // The same error as for an unknown name, so a script sees no difference when the preferences
    // are not loaded yet.
    result->SetError(42);
    return;
  }
  gGlobalPrefs->GetAppPreference(name, result);
}

void SetAppPreference(std::string_view name, const ScriptValue& value) {
  if (gGlobalPrefs) gGlobalPrefs->SetAppPreference(name, value);
}

namespace {

// 2,160,000 seconds, kept in 64 bits to match the arithmetic in ServerLogInIsRecent.
constexpr std::int64_t kServerLogInHoldSeconds = 25 * 86400;

}  // namespace

std::size_t PreferenceOffset(const char (&key)[5]) {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  // An unknown key gives 0, which is also a real offset, so the caller must pass a key that is in
  // the table and has a place in the block.
  return info ? std::size_t(info->offset) : 0;
}

void NoteServerLogIn() {
  // Goes into the live block only and reaches the file with the next save.
  if (gGlobal) PreferencesOf(*gGlobal).SetLong(PreferenceOffset("vhlg"), static_cast<std::int32_t>(DateTimeNow()));
}

bool ServerLogInIsRecent() {
  if (!gGlobal) return false;
  // The slot is a signed 32-bit number, so a large time is stored as negative. Read back as
  // unsigned it is whole again: 3,800,000,000 is held as -494,967,296.
  const auto last = static_cast<std::uint32_t>(PreferencesOf(*gGlobal).Long(PreferenceOffset("vhlg")));
  // Both sides are widened to 64 bits so that the subtraction cannot wrap. A log-in exactly on the
  // limit no longer counts as recent.
  return static_cast<std::int64_t>(last) > static_cast<std::int64_t>(DateToday()) - kServerLogInHoldSeconds;
}
