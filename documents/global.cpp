/*
 * Keeps the document globals in one byte array laid out as they are stored: little-endian numbers
 * by area and index, length-prefixed texts in fixed slots, and the period block. Typed members
 * find their bytes through the area table, texts through a hash index of slot names, and a bad
 * index or name ends in BV_FAIL. The period table exists twice, as bytes and decoded in mPeriods:
 * it must be decoded after its bytes change and encoded before they are written out. The
 * preferences lie apart from the stored part, and SetDefaults leaves most of them alone.
 */
#include "documents/global.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "documents/data/global_areas_table.h"
#include "documents/data/global_defaults_table.h"
#include "documents/global_text_slot_rows.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/fnv_hash.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/tsv_table.h"
#include "storage/block_header.h"
#include "storage/session.h"

using documents_data::kGlobalAreasTable;
using documents_data::kGlobalDefaultsTable;

// The pointer never changes and the object is never deleted, so addresses into its bytes, such as
// those RegisterAreas gives out, stay valid.
CGlobal* const gGlobal = new CGlobal;
std::int16_t gServerImportUpload = 0;

namespace {

const ProcessStateReset kResetGlobal([] {
  // Clear rather than SetDefaults, so that the preferences are emptied too.
  gGlobal->Clear();
  gServerImportUpload = 0;
});

// The position in this list is the index into mPrefStrings, so the order ties each offset to its
// string.
constexpr std::size_t kPrefStringOffsets[4] = {kPrefSafeScriptingPathsOffset, kPrefString2232Offset,
                                               kPrefLastURLOffset, kPrefString2568Offset};
constexpr std::size_t kPeriodUnusedByte = 81;  // the period block's one byte of no meaning
constexpr Date1904 kSecondsPerDay = 86400;
constexpr Date1904 kMotdLifetime = 7 * kSecondsPerDay;

// A cell that does not start with a number reads as 0.
std::size_t CellNumber(const TsvTable& table, std::size_t row, std::string_view column) {
  return std::size_t(std::strtoul(table.Cell(row, table.Column(column)), nullptr, 10));
}

// Made at first use and kept, so references to a layout stay valid. Each row names its own area
// number, so the order of the rows does not matter.
const std::vector<GlobalAreaLayout>& AreaLayouts() {
  static const std::vector<GlobalAreaLayout> layouts = [] {
    const TsvTable& table = kGlobalAreasTable;
    std::vector<GlobalAreaLayout> out(kGlobalAreaCount);
    for (std::size_t row = 0; row < table.rows; ++row) {
      const std::size_t number = CellNumber(table, row, "number");
      if (number >= out.size()) BV_FAIL("bad global area table");
      GlobalAreaLayout& area = out[number];
      area.itemName = table.Cell(row, table.Column("item"));
      area.offset = CellNumber(table, row, "offset");
      area.size = CellNumber(table, row, "size");
      area.unit = CellNumber(table, row, "unit");
    }
    return out;
  }();
  return layouts;
}

// A text into its slot: cut to the slot (at a character boundary unless binary), the rest
// of the slot zeroed.
void WriteSlotText(unsigned char* stored, const GlobalTextSlot& slot, std::string_view text) {
  unsigned char* p = stored + slot.offset;
  // One byte of the slot is the length, so a slot of 10 bytes holds at most 9 bytes of text.
  std::size_t length = std::min(text.size(), slot.capacity - 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // Only a text that is really cut needs this. Eight letters and a two-byte character make 10
  // bytes; cutting at 9 would split the character, so 8 are kept.
  if (!slot.binary && length < text.size()) length = UTF8CutLength(bytes, length);
  // Clears what a longer former text left behind, which would otherwise be stored with the
  // document. Since this comes before the copy, text must not point into the same slot.
  std::memset(p, 0, slot.capacity);
  p[0] = std::uint8_t(length);
  if (length) std::memcpy(p + 1, bytes, length);
}

// The slots by name and by company variable, made at the first search: open addressing by
// the names' FNV-1a over a power of two at least twice the names, each place the slot's
// number and whether it holds the slot's name or its variable (a map of a node for each name
// cost 90,000 instructions of every open, which searches it twice).
class CSlotIndex {
 public:
  CSlotIndex() {
    const std::span<const GlobalTextSlot> slots = GlobalTextSlots();
    std::size_t names = 0;
    for (const GlobalTextSlot& slot : slots) names += slot.variable.empty() ? 1 : 2;
    // For 100 names this gives 256 places. At least half of them stay empty, which is what ends
    // the search in PlaceOf for a name that is not there.
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    mPlaces.assign(size, 0);
    // Slots go in by number and a slot's name before its variable, which decides who keeps a name
    // that occurs twice.
    for (std::size_t number = 0; number < slots.size(); ++number) {
      Add(slots[number].name, number, false);
      if (!slots[number].variable.empty()) Add(slots[number].variable, number, true);
    }
  }

  const GlobalTextSlot* Find(std::string_view name) const {
    const std::uint32_t place = mPlaces[PlaceOf(name)];
    // Undoes the packing of Add: the variable of slot 3 is stored as (3 + 1) * 2 + 1 = 9, and 9 >>
    // 1 less 1 is 3 again.
    return place ? &GlobalTextSlots()[(place >> 1) - 1] : nullptr;
  }

 private:
  // The place that holds name, else the empty place where it would go.
  std::size_t PlaceOf(std::string_view name) const {
    const std::size_t mask = mPlaces.size() - 1;
    // Steps on to the next place when another name sits there, wrapping at the end; the mask works
    // because the size is a power of two.
    for (std::size_t at = Fnv1a32(name) & mask;; at = (at + 1) & mask) {
      const std::uint32_t place = mPlaces[at];
      if (place == 0) return at;
      const GlobalTextSlot& slot = GlobalTextSlots()[(place >> 1) - 1];
      // Compares the name itself, so two names with the same hash are still told apart.
      if ((place & 1 ? slot.variable : slot.name) == name) return at;
    }
  }
  // The first slot of a name keeps it.
  void Add(std::string_view name, std::size_t number, bool variable) {
    std::uint32_t& place = mPlaces[PlaceOf(name)];
    if (place == 0) place = std::uint32_t(number + 1) << 1 | (variable ? 1u : 0u);
  }

  std::vector<std::uint32_t> mPlaces;  // 0 empty, else (slot number + 1) * 2 + (1 for the variable)
};

// For names the program must know. Where a name may be unknown, FindGlobalTextSlot answers null
// instead.
const GlobalTextSlot& SlotNamed(std::string_view name) {
  const GlobalTextSlot* slot = FindGlobalTextSlot(name);
  if (!slot) BV_FAIL(("unknown document global " + std::string(name)).c_str());
  return *slot;
}

// The byte address of member index of an area whose members are width bytes wide.
std::size_t MemberOffset(int area, int index, std::size_t width) {
  const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
  // The longs' 80 bytes at width 4 give indexes 0 to 19. The negative test comes first, as the
  // conversion would turn -1 into a huge number.
  if (index < 0 || std::size_t(index) >= layout.size / width) BV_FAIL("document global index out of range");
  return layout.offset + std::size_t(index) * width;
}

// Only these four areas can have default rows; the doubles stay at the zeros SetDefaults begins
// with.
int AreaOfDefaultRow(std::string_view name) {
  if (name == "longs") return kLongsArea;
  if (name == "shorts") return kShortsArea;
  if (name == "booleans") return kBooleansArea;
  if (name == "chars") return kCharsArea;
  BV_FAIL("bad global defaults table");
  return 0;
}

std::uint8_t GSTCycleMonthsFor(int countryType) {
  if (countryType == 1 || countryType == 9 || countryType == 17) return 3;
  if (countryType == 13) return 4;
  return 2;
}

}  // namespace

// ---- Layout ----

const GlobalAreaLayout& GlobalAreaLayoutOf(int area) {
  if (area < 0 || area >= kGlobalAreaCount) BV_FAIL("bad global area");
  return AreaLayouts()[std::size_t(area)];
}

std::span<const GlobalTextSlot> GlobalTextSlots() { return kGlobalTextSlotRows; }

const GlobalTextSlot* FindGlobalTextSlot(std::string_view name) {
  // Built once, by the first search, and shared by all later ones.
  static const CSlotIndex index;
  return index.Find(name);
}

char CurrentCountryLetter() {
  // The - 1 keeps the array's last element out of reach; a country type outside the range answers
  // 'N'.
  if (CountryType < 0 || CountryType >= int(sizeof kCountryLetters) - 1) return 'N';
  return kCountryLetters[CountryType];
}

int CountryTypeOfLetter(char letter) { return CountryTypeFromLetter(letter); }

Date1904 DefaultGSTCycleEndDate(Date1904 today, int countryType) {
  const int firstDay = countryType == 13 ? 16 : 1;
  // The day before the first of the month three ahead: 10 May gives 1 August less a day, 31 July,
  // and country type 13 gives 15 August. From October on the month passes 12, so MakeDate has to
  // carry it into the next year.
  return MakeDate(firstDay, DateMonth(today) + 3, DateYear(today)) - kSecondsPerDay;
}

// ---- CGlobal ----

CGlobal::CGlobal() { Clear(); }

// Also empties the preferences, unlike SetDefaults. The period table is decoded again so that it
// agrees with the zeroed bytes.
void CGlobal::Clear() {
  std::memset(mStored, 0, sizeof mStored);
  std::memset(mPreferences, 0, sizeof mPreferences);
  for (std::string& text : mPrefStrings) text.clear();
  DecodePeriods();
}

CGlobal::~CGlobal() = default;

CObject* CGlobal::Clone() {
  auto* copy = new CGlobal;
  std::memcpy(copy->mStored, mStored, sizeof mStored);
  CopyPreferences(*copy, *this);
  // Copied rather than decoded from the bytes, so changes to the table that are not yet encoded
  // come along. The caller owns the copy.
  copy->mPeriods = mPeriods;
  return copy;
}

void CGlobal::CopyPreferences(CGlobal& to, const CGlobal& from) {
  // Copying an object onto itself would give memcpy overlapping memory, which it does not allow.
  if (&to == &from) return;
  std::memcpy(to.mPreferences, from.mPreferences, sizeof to.mPreferences);
  for (int i = 0; i < 4; ++i) to.mPrefStrings[i] = from.mPrefStrings[i];
}

void CGlobal::SetDefaults() {
  std::memset(mStored, 0, sizeof mStored);
  DecodePeriods();
  // No document: the values the foundation copies from the general data go back too.
  ResetDocumentSettings();
  // Needs the zeroed slots from above, since it writes only slots that have a default text, and
  // must precede the copy of the company name.
  SetDefaultTexts();
  // The preferences keep a copy of the (now empty) company name.
  std::memcpy(mPreferences + kPrefCompanyNameOffset, mStored + kCompanyBlockOffset, 80);
  SetDefaultNumbers();
  const Date1904 today = DateToday();
  const Date1904 motdDate = ReadLittle32(mPreferences + kPrefMotdDateOffset);
  // The message goes once seven days have passed: dated the start of 1 March, it is cleared when
  // today is 8 March. A date of 0 counts as long expired.
  if (Date1904(motdDate + kMotdLifetime) <= today) {
    std::memset(mPreferences + kPrefMotdMessageOffset, 0, kMotdTextSize);
    std::memset(mPreferences + kPrefMotdLinkOffset, 0, kMotdTextSize);
  }
}

void CGlobal::SetDefaultNumbers() {
  const TsvTable& table = kGlobalDefaultsTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    const int area = AreaOfDefaultRow(table.Cell(row, table.Column("area")));
    const int index = int(CellNumber(table, row, "index"));
    const long value = std::strtol(table.Cell(row, table.Column("value")), nullptr, 10);
    switch (area) {
      case kLongsArea: SetLong(index, std::int32_t(value)); break;
      case kShortsArea: SetShort(index, std::int16_t(value)); break;
      case kBooleansArea: SetBoolean(index, value != 0); break;
      // AreaOfDefaultRow returns only four areas, so what remains here is the chars.
      default: SetChar(index, std::uint8_t(value)); break;
    }
  }
  // These follow the table so that they win over a row for the same member. The country ones
  // depend on CountryType as it is at this moment.
  SetStateCode(kDocumentStateClosed);
  SetChar(kCharCountryLetter, std::uint8_t(CurrentCountryLetter()));
  SetLong(kLongGSTCycleEndDate, std::int32_t(DefaultGSTCycleEndDate(DateToday(), CountryType)));
  SetChar(kCharGSTCycleMonths, GSTCycleMonthsFor(CountryType));
}

void CGlobal::SetDefaultTexts() {
  for (const GlobalTextSlot& slot : GlobalTextSlots())
    if (!slot.defaultText.empty()) WriteSlotText(mStored, slot, slot.defaultText);
}

void CGlobal::RegisterAreas(CSession& session) {
  for (int area = 0; area < kGlobalAreaCount; ++area) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    // The session gets addresses into this object, not copies, so the object must outlive their
    // use. The sizes, at most 2,702 bytes, fit the 16-bit parameter.
    session.RegisterGlobalArea(std::int16_t(layout.size), mStored + layout.offset,
                               layout.itemName.empty() ? "gen_data" : layout.itemName.c_str());
  }
}

// ---- Typed members ----

std::int32_t CGlobal::Long(int index) const {
  // Read byte by byte in little-endian order, so the result does not depend on the machine's byte
  // order.
  return std::int32_t(ReadLittle32(mStored + MemberOffset(kLongsArea, index, 4)));
}

void CGlobal::SetLong(int index, std::int32_t value) {
  WriteLittle32(mStored + MemberOffset(kLongsArea, index, 4), std::uint32_t(value));
}

std::int16_t CGlobal::Short(int index) const {
  return std::int16_t(ReadLittle16(mStored + MemberOffset(kShortsArea, index, 2)));
}

void CGlobal::SetShort(int index, std::int16_t value) {
  WriteLittle16(mStored + MemberOffset(kShortsArea, index, 2), std::uint16_t(value));
}

// Any byte but 0 counts as true, though SetBoolean writes only 0 and 1; BooleanByte shows the byte
// as stored.
bool CGlobal::Boolean(int index) const { return BooleanByte(index) != 0; }

std::uint8_t CGlobal::BooleanByte(int index) const { return mStored[MemberOffset(kBooleansArea, index, 1)]; }

void CGlobal::SetBoolean(int index, bool value) { mStored[MemberOffset(kBooleansArea, index, 1)] = value ? 1 : 0; }

std::uint8_t CGlobal::Char(int index) const { return mStored[MemberOffset(kCharsArea, index, 1)]; }

void CGlobal::SetChar(int index, std::uint8_t value) { mStored[MemberOffset(kCharsArea, index, 1)] = value; }

double CGlobal::Double(int index) const {
  const unsigned char* p = mStored + MemberOffset(kDoublesArea, index, 8);
  // The low half comes first: 1.0, whose bits are 0x3FF0000000000000, is stored as four zero bytes
  // and then 00 00 F0 3F.
  const std::uint64_t bits = std::uint64_t(ReadLittle32(p)) | (std::uint64_t(ReadLittle32(p + 4)) << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void CGlobal::SetDouble(int index, double value) {
  unsigned char* p = mStored + MemberOffset(kDoublesArea, index, 8);
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  WriteLittle32(p, std::uint32_t(bits));
  WriteLittle32(p + 4, std::uint32_t(bits >> 32));
}

// ---- Texts ----

std::string CGlobal::Text(std::string_view name) const {
  const GlobalTextSlot& slot = SlotNamed(name);
  const unsigned char* p = mStored + slot.offset;
  // A stored length that does not fit the slot gives an empty text instead of reading into the
  // next slot: 12 in a slot of 10 bytes is refused, 9 is the most.
  if (std::size_t(p[0]) + 1 > slot.capacity) return {};
  return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

void CGlobal::SetText(std::string_view name, std::string_view text) { WriteSlotText(mStored, SlotNamed(name), text); }

// Direct access to the length byte and text; whoever writes here must keep within the slot, as
// nothing is cut.
StringPtr CGlobal::TextSlot(std::string_view name) { return mStored + SlotNamed(name).offset; }

bool CGlobal::IsSlotClean(const GlobalTextSlot& slot, bool checkControls) const {
  const unsigned char* p = mStored + slot.offset;
  if (std::size_t(p[0]) + 1 > slot.capacity) return false;
  if (!checkControls) return true;
  // Bytes from 32 up pass, including those of multi-byte UTF-8 characters, because the comparison
  // is unsigned.
  for (std::size_t i = 1; i <= p[0]; ++i)
    if (p[i] < 32) return false;
  return true;
}

// Zeros the whole slot and not just its length, so no remains of the text are stored.
void CGlobal::ClearText(const GlobalTextSlot& slot) { std::memset(mStored + slot.offset, 0, slot.capacity); }

// ---- Period table ----

void CGlobal::DecodePeriods() { DecodePeriodBlock(mStored + kPeriodBlockOffset, kPeriodBlockSize, mPeriods); }

void CGlobal::EncodePeriods() {
  unsigned char* block = mStored + kPeriodBlockOffset;
  // The decoded table has no place for this byte, so it is carried around the encoding and a load
  // and save leave it as it was.
  const unsigned char unused = block[kPeriodUnusedByte];
  EncodePeriodBlock(mPeriods, block);
  block[kPeriodUnusedByte] = unused;
}

void CGlobal::WriteArea(std::int16_t area) {
  // Without this the session would write the bytes from before the last change to the table.
  if (area == kPeriodBlockArea) EncodePeriods();
  ::WriteGlobalArea(area);
}

// ---- Preferences ----

std::string* CGlobal::PreferenceString(std::size_t offset) {
  for (int i = 0; i < 4; ++i)
    if (kPrefStringOffsets[i] == offset) return &mPrefStrings[i];
  // Null tells the caller that the preference at this offset is not one of the four strings.
  return nullptr;
}

const std::string* CGlobal::PreferenceString(std::size_t offset) const {
  // Casting const away does no harm here, as the search changes nothing and the result is const
  // again.
  return const_cast<CGlobal*>(this)->PreferenceString(offset);
}
