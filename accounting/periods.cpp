/*
 * Interprets one block of period data: converts it to and from stored bytes, does arithmetic on
 * year * 100 + period numbers, and maps dates, names and popup items to periods and back. Most
 * answers start from the current period and the open, closed and locked counts: AddPeriods derives
 * the boundary periods from them, and WindowIndex turns a period into a slot of the date arrays.
 * The block is borrowed and must outlive its use here. Year names live apart from it, in a list
 * loaded from and saved to the General table, with a flag for unsaved changes. InstallPeriods
 * publishes one object through a file-wide pointer that the ledger table and the default-date
 * callback read.
 */
#include "accounting/periods.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/default_date.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/general.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr int kCurrentIndex = kPeriodWindow - 1;
// Budget slots run from 0 for the period 29 before the current one, through 29 for the current
// one, to later periods above that.
constexpr int kBudgetCurrentIndex = 29;
constexpr int kPeriodsAhead = 18;  // periods after the current one that may be named
constexpr std::size_t kYearNameBytes = 9;
constexpr std::int64_t kMonthSeconds = 2678400;  // 31 days
constexpr Date1904 kDaySeconds = 86400;

// Offsets of the stored block.
constexpr std::size_t kNamesOffset = 6;
// The names take 15 * 5 bytes from offset 6 and end at 81, so one padding byte precedes this
// array. Each date array is 92 * 4 = 368 bytes, which gives 450, 818, 1186 and finally 1554 for
// the two trailing counts.
constexpr std::size_t kOpenedOffset = 82;
constexpr std::size_t kClosedOffset = 450;
constexpr std::size_t kPurgedOffset = 818;
constexpr std::size_t kEndOffset = 1186;
constexpr std::size_t kKeepUnlockedOffset = 1554;
constexpr std::size_t kLockedOffset = 1555;

// Null until a query is set, and CanOpenAnotherPeriod then treats the document as writable.
bool (*sIsReadOnly)() = nullptr;
CPeriods* sInstalled = nullptr;

// The ledgers' view of the installed periods object.
class InstalledPeriodTable : public MPeriodTable {
 public:
  // These calls dereference sInstalled unchecked, so the table may be in use only while a periods
  // object is installed.
  std::int16_t CurrentPeriod() override { return Periods().Current(); }
  std::int16_t PeriodsPerYear() override { return Periods().PeriodsPerYear(); }
  std::int16_t HistoryPeriods() override {
    return std::int16_t(Periods().Block().OpenCount + Periods().Block().ClosedCount);
  }
  // Ledgers expect 0, never a negative period, before year 0.
  std::int16_t AddPeriods(std::int16_t period, std::int16_t count) override {
    return std::max<std::int16_t>(Periods().AddPeriods(period, count), 0);
  }

 private:
  static CPeriods& Periods() { return *sInstalled; }
};

InstalledPeriodTable sInstalledTable;

// Has the same precondition as the table: sInstalled must not be null when this is called.
Date1904 InstalledCurrentEnd() { return sInstalled->EndDate(sInstalled->Current()); }

void EncodeDates(const std::array<std::uint32_t, kPeriodWindow>& dates, unsigned char* out) {
  for (int i = 0; i < kPeriodWindow; ++i) WriteLittle32(out + 4 * i, dates[i]);
}

void DecodeDates(const unsigned char* bytes, std::array<std::uint32_t, kPeriodWindow>& dates) {
  for (int i = 0; i < kPeriodWindow; ++i) dates[i] = ReadLittle32(bytes + 4 * i);
}

// The name cut to at most limit bytes, never inside a UTF-8 sequence.
std::string CutName(const unsigned char* text, std::size_t length, std::size_t limit) {
  // The limit is capped by the real length first, so the cut never looks past the end of the text.
  length = UTF8CutLength(text, std::min(length, limit));
  return std::string(reinterpret_cast<const char*>(text), length);
}

// Only a result of 1 counts as Yes; any other answer leaves the date refused.
bool AskOutOfRange(const char* detail) {
  return DoAlert("Date is out of range", detail, 0, nullptr, "Yes", "No", nullptr, 0) == 1;
}

}  // namespace

// ---- The stored block ----

void EncodePeriodBlock(const PeriodBlock& block, unsigned char* out) {
  // Clearing the whole block first gives the padding byte at offset 81 a fixed value. The buffer
  // must hold kPeriodBlockSize bytes.
  std::memset(out, 0, kPeriodBlockSize);
  WriteLittle16(out, std::uint16_t(block.PeriodsPerYear));
  WriteLittle16(out + 2, std::uint16_t(block.CurrentPeriod));
  out[4] = block.ClosedCount;
  out[5] = block.OpenCount;
  for (int i = 0; i < kMaxPeriodsPerYear; ++i) std::memcpy(out + kNamesOffset + 5 * i, block.PeriodNames[i].data(), 5);
  EncodeDates(block.OpenedDates, out + kOpenedOffset);
  EncodeDates(block.ClosedDates, out + kClosedOffset);
  EncodeDates(block.PurgedDates, out + kPurgedOffset);
  EncodeDates(block.EndDates, out + kEndOffset);
  out[kKeepUnlockedOffset] = block.KeepUnlockedCount;
  out[kLockedOffset] = block.LockedCount;
}

bool DecodePeriodBlock(const unsigned char* bytes, std::size_t length, PeriodBlock& block) {
  // Checked before the first assignment, so a refused buffer leaves the block as it was.
  if (length < kPeriodBlockSize) return false;
  block.PeriodsPerYear = std::int16_t(ReadLittle16(bytes));
  block.CurrentPeriod = std::int16_t(ReadLittle16(bytes + 2));
  block.ClosedCount = bytes[4];
  block.OpenCount = bytes[5];
  for (int i = 0; i < kMaxPeriodsPerYear; ++i) {
    std::memcpy(block.PeriodNames[i].data(), bytes + kNamesOffset + 5 * i, 5);
    // A stored length above 4 would send later copies past the 5-byte entry, so it is clamped
    // here.
    block.PeriodNames[i][0] = std::min<unsigned char>(block.PeriodNames[i][0], 4);
  }
  DecodeDates(bytes + kOpenedOffset, block.OpenedDates);
  DecodeDates(bytes + kClosedOffset, block.ClosedDates);
  DecodeDates(bytes + kPurgedOffset, block.PurgedDates);
  DecodeDates(bytes + kEndOffset, block.EndDates);
  block.KeepUnlockedCount = bytes[kKeepUnlockedOffset];
  block.LockedCount = bytes[kLockedOffset];
  return true;
}

void InstallPeriods(CPeriods* periods) {
  // Set before the two hooks, because both reach the object through this pointer. The object is
  // not owned: remove it with null before destroying it.
  sInstalled = periods;
  InstallCurrentPeriodEnd(periods ? &InstalledCurrentEnd : nullptr);
  SetPeriodTable(periods ? &sInstalledTable : nullptr);
}

CPeriods* CPeriods::Installed() { return sInstalled; }

bool CanOpenAnotherPeriod() {
  CPeriods* periods = CPeriods::Installed();
  if (!periods || (sIsReadOnly && sIsReadOnly())) return false;
  // With 91 periods open they fill window indexes 1 to 91, so one more would push the oldest open
  // period to index 0, which IsPeriodInUse and several popups leave out.
  return periods->Block().OpenCount < kMaxOpenPeriods;
}

void SetDocumentReadOnlyQuery(bool (*isReadOnly)()) { sIsReadOnly = isReadOnly; }

// ---- Binding and defaults ----

void CPeriods::AttachPeriodBlock(PeriodBlock& block) {
  mBlock = &block;
  // The names belong to the previously bound document, so the list starts empty until
  // LoadYearNames or SetDefaults fills it.
  mYearNames.clear();
}

void CPeriods::SetDefaults() {
  PeriodBlock& b = *mBlock;
  // Resets the whole block, so dates and counts not set below become zero.
  b = PeriodBlock();
  b.PeriodsPerYear = 12;
  b.CurrentPeriod = 101;
  b.ClosedCount = 0;
  b.OpenCount = 1;
  for (int i = 0; i < kMaxPeriodsPerYear; ++i) {
    char name[8];
    // Gives "P1" to "P15", at most three characters, which fits the four a name can hold.
    std::snprintf(name, sizeof name, "P%d", i + 1);
    CToPStr(name, b.PeriodNames[i].data(), 4);
  }
  const Date1904 today = DateToday();
  b.OpenedDates[kCurrentIndex] = today;
  const int year = DateYear(today);
  b.EndDates[kCurrentIndex] = MakeDate(31, 1, year);
  mYearNames.clear();
  // Entry 0 is last calendar year, so year 1, the year of current period 101, gets this year's
  // name.
  for (int y = year - 1; y <= year + 2; ++y) mYearNames.push_back(std::to_string(y));
  mYearNamesChanged = true;
}

// ---- Period arithmetic and the window ----

std::int16_t CPeriods::Current() const { return mBlock->CurrentPeriod; }
std::int16_t CPeriods::PeriodsPerYear() const { return mBlock->PeriodsPerYear; }

// Converts to a running count of periods, adds, and converts back. With 12 periods, 212 + 1 gives
// 2 * 12 + 11 + 1 = 36, which is 301; 101 - 1 gives 11, which is 12, the last period of year 0.
// Division truncates toward zero, so a step before year 0 yields 0 or a negative number that
// callers must test for. With extra = 1 a year has 13 slots, and 112 + 1 is 113, the divider's
// slot.
std::int16_t CPeriods::AddPeriods(std::int16_t period, int count, int extra) const {
  if (period == 0) return 0;
  const int m = PeriodsPerYear() + extra;
  if (m <= 0) return 0;
  const int k = (period / 100) * m + (period % 100 - 1) + count;
  return std::int16_t((k / m) * 100 + k % m + 1);
}

// The signed distance, negative when to is earlier. With 12 periods, 111 to 202 is 12 * 1 + 2 - 11
// = 3.
std::int16_t CPeriods::PeriodsBetween(std::int16_t from, std::int16_t to, int extra) const {
  return std::int16_t((PeriodsPerYear() + extra) * (to / 100 - from / 100) + to % 100 - from % 100);
}

// Not clamped: periods older than the window give a negative index and later ones exceed 91, so
// callers check the range before indexing an array.
std::int16_t CPeriods::WindowIndex(std::int16_t period) const {
  return std::int16_t(PeriodsBetween(Current(), period) + kCurrentIndex);
}

std::int16_t CPeriods::BudgetIndex(std::int16_t period) const {
  return std::int16_t(PeriodsBetween(Current(), period) + kBudgetCurrentIndex);
}

// Returns 0 both for a period outside the window and for one with no end date stored, so callers
// read 0 as "unknown".
Date1904 CPeriods::EndDate(std::int16_t period) const {
  const int i = WindowIndex(period);
  return i < 0 || i > kCurrentIndex ? 0 : mBlock->EndDates[i];
}

void CPeriods::WEndDate(std::int16_t period, Date1904 date) {
  const int i = WindowIndex(period);
  if (i < 0 || i > kCurrentIndex) BV_FAIL("WEndDate");
  mBlock->EndDates[i] = date;
}

Date1904 CPeriods::OpenedDate(std::int16_t period) const {
  const int i = WindowIndex(period);
  return i < 0 || i > kCurrentIndex ? 0 : mBlock->OpenedDates[i];
}

bool CPeriods::IsPeriodInUse(std::int16_t period) const {
  const int i = WindowIndex(period);
  // Index 0 does not count as in use, even if it has an opened date.
  return i >= 1 && i <= kCurrentIndex && mBlock->OpenedDates[i] != 0;
}

// The open periods end with the current one: with 205 current and 3 open, the first is 203.
std::int16_t CPeriods::FirstOpenPeriod() const { return AddPeriods(Current(), 1 - mBlock->OpenCount); }

// The closed periods directly precede the open ones: with 205 current, 3 open and 2 closed, this
// is 201. With none closed it equals the first open period.
std::int16_t CPeriods::FirstClosedPeriod() const {
  return AddPeriods(Current(), 1 - mBlock->OpenCount - mBlock->ClosedCount);
}

std::int16_t CPeriods::FirstUnlockedPeriod() const {
  // Locked periods are the oldest of the open ones: with 203 to 205 open and 1 locked, this is
  // 204. If all open periods are locked, it is the period after the current one.
  return AddPeriods(Current(), 1 - mBlock->OpenCount + mBlock->LockedCount);
}

std::int16_t CPeriods::LastLockedPeriod() const {
  // Returns 0 when nothing is locked.
  return mBlock->LockedCount > 0 ? AddPeriods(FirstOpenPeriod(), mBlock->LockedCount - 1) : 0;
}

bool CPeriods::IsOpenPeriod(std::int16_t period) const {
  return period >= FirstOpenPeriod() && period <= Current();
}

bool CPeriods::IsLockedPeriod(std::int16_t period) const {
  // An exempt log-in sees no period as locked, although LockedCount and FirstUnlockedPeriod stay
  // the same.
  return !mLockExempt && IsOpenPeriod(period) && period < FirstUnlockedPeriod();
}

bool CPeriods::IsPurgedPeriod(std::int16_t period) const {
  const int i = WindowIndex(period);
  if (i < 0) return true;
  // Periods after the current one are not purged; the upper bound is tested first so the array is
  // not read past its end.
  return i <= kCurrentIndex && mBlock->PurgedDates[std::size_t(i)] != 0;
}

bool CPeriods::IsValidPeriod(std::int16_t period) const {
  // The floor of 100 rejects year 0, although AddPeriods can produce its periods.
  return period >= 100 && period <= 9999 && period % 100 >= 1 && period % 100 <= PeriodsPerYear() &&
         period <= AddPeriods(Current(), kPeriodsAhead);
}

std::int16_t CPeriods::FirstPeriodWithData() const {
  const PeriodBlock& b = *mBlock;
  // The period just before the oldest closed one, or before the oldest open one when none is
  // closed.
  const std::int16_t newestPurged = AddPeriods(Current(), -b.OpenCount - b.ClosedCount);
  int i = std::max<int>(WindowIndex(newestPurged), 0);
  // From here the search walks back over slots with a purged date, no further than index 1, then
  // forward over slots never opened, no further than the current period. In a new document it
  // starts at index 90, finds no opened date there and ends at 91, the current period.
  if (i > kCurrentIndex) i = kCurrentIndex;
  while (i > 1 && b.PurgedDates[i] != 0) --i;
  while (i < kCurrentIndex && b.OpenedDates[i] == 0) ++i;
  if (newestPurged != 111 && newestPurged != 112 && i > 0 && i < 61 && b.EndDates[i - 1] == 0) ++i;
  return AddPeriods(Current(), i - kCurrentIndex);
}

// For n of 2 or more the result is the last period of the year n - 1 years back: from 305 with 12
// periods, n = 2 gives 212.
std::int16_t CPeriods::StartOfRelativeYear(int n) const {
  if (n < 2) return Current();
  return std::int16_t((Current() / 100 - (n - 1)) * 100 + PeriodsPerYear());
}

std::int16_t CPeriods::BudgetStartPeriod() const {
  if (Current() == 0) return 1;
  // From 305 with 12 periods this is 36 + 4 - 29 = 11, which is period 12 of year 0. A negative
  // result, from a document with too little past, becomes 1.
  const std::int16_t start = AddPeriods(Current(), -kBudgetCurrentIndex);
  return start < 0 ? 1 : start;
}

// ---- Dates ----

std::int16_t CPeriods::DateToPeriod(Date1904 date, bool openOnly) const {
  const std::int16_t firstOpen = FirstOpenPeriod();
  const std::int16_t firstUnlocked = FirstUnlockedPeriod();
  std::int16_t s = Current();
  for (;;) {
    // Tested before the date, so once the walk leaves the permitted periods the first unlocked one
    // is returned. An exempt log-in may land on locked open periods.
    if (openOnly && (s < firstOpen || s > Current() || (!mLockExempt && s < firstUnlocked))) return firstUnlocked;
    const std::int16_t prev = s == 0 ? 0 : AddPeriods(s, -1);
    // An unknown end is 0, so a real date ends the walk at the oldest period whose predecessor has
    // no end date.
    if (date > EndDate(prev)) return s;
    if (prev <= 0 || WindowIndex(prev) < 0) return openOnly ? firstUnlocked : firstOpen;
    s = prev;
  }
}

// Later periods have no stored ends, so they are taken as calendar months following the current
// end. With 101 ending 31 January, 15 March fails against the end of February and passes against
// 31 March, giving 103. A date beyond 18 periods gets the eighteenth.
std::int16_t CPeriods::DateToPeriodExtended(Date1904 date) const {
  const Date1904 currentEnd = EndDate(Current());
  if (date <= currentEnd) return DateToPeriod(date, false);
  const int month = DateMonth(currentEnd);
  const int year = DateYear(currentEnd);
  int n = Current() % 100;
  int y = Current() / 100;
  int k = 1;
  for (int step = 0; step < kPeriodsAhead; ++step) {
    if (++n > PeriodsPerYear()) {
      n = 1;
      ++y;
    }
    // Periods 13 and up add no month, so they share the end worked out for period 12.
    if (n < 13) ++k;
    // The first of the following month less a day gives the month's last day whatever its length.
    // The month number can pass 12, so this relies on MakeDate carrying it into the next year.
    if (date <= MakeDate(1, month + k, year) - kDaySeconds) break;
  }
  return std::int16_t(y * 100 + n);
}

Date1904 CPeriods::YearEndDate(std::int16_t period) const {
  // A year whose first period has left the window has no known end.
  const Date1904 firstEnd = EndDate(std::int16_t((period / 100) * 100 + 1));
  if (firstEnd == 0) return 0;
  // If the first period ends 31 January 2024, this takes 1 January 2025 less a day, 31 December
  // 2024.
  return MakeDate(1, DateMonth(firstEnd), DateYear(firstEnd) + 1) - kDaySeconds;
}

bool CPeriods::IsDateInLaterOpenPeriods(Date1904 date) const {
  // The first open period itself is excluded, so with one period open no date qualifies.
  return date > EndDate(FirstOpenPeriod()) && date <= EndDate(Current());
}

bool CPeriods::CheckDateInOpenPeriods(Date1904 date, std::int16_t period, bool quiet) const {
  // The previous period's end is the lower limit. When it is unknown, the limit is 31 days before
  // this period's end, so a period ending 31 January accepts dates from 31 December. The 64-bit
  // subtraction stays correct when the end is 0 or very small.
  const Date1904 before = EndDate(AddPeriods(period, -1));
  const bool isBefore =
      before != 0 ? date <= before : std::int64_t(date) < std::int64_t(EndDate(period)) - kMonthSeconds;
  if (isBefore) {
    if (quiet) return false;
    return AskOutOfRange(
        "This date is before any open period. If you use a date that does not match the period it may make some "
        "reconciliations difficult. Are you really sure you want to use this date?");
  }
  if (date <= EndDate(period)) return true;
  if (quiet) return false;
  return AskOutOfRange(
      "This date is after the latest open period. If you use a date that does not match the period it may make some "
      "reconciliations difficult. Are you really sure you want to use this date?");
}

// ---- Names ----

StringPtr CPeriods::GetPeriodName(std::int16_t period, StringPtr out) const {
  // Only the period within the year selects the name, so 105 and 205 share one. A number such as
  // 200 gives slot -1 and an empty name.
  const int slot = period % 100 - 1;
  if (period <= 0) {
    StringToPStr("-", out);
  } else if (slot < 0 || slot >= kMaxPeriodsPerYear) {
    out[0] = 0;
  } else {
    const auto& name = mBlock->PeriodNames[slot];
    out[0] = std::min<unsigned char>(name[0], 4);
    std::memcpy(out + 1, name.data() + 1, out[0]);
  }
  return out;
}

StringPtr CPeriods::GetPeriodAndYearName(std::int16_t period, StringPtr out) const {
  if (period <= 0) {
    StringToPStr("-", out);
    return out;
  }
  // Two buffers are needed because both names must exist while the text, such as "P5:2024", is put
  // together.
  Str255 name;
  Str255 year;
  StringToPStr(PStrToString(GetPeriodName(period, name)) + ":" + PStrToString(GetYearName(period / 100, year)), out);
  return out;
}

std::int16_t CPeriods::PeriodNumberFromName(const std::string& name) const {
  Str255 text;
  StringToPStr(name, text);
  const std::int16_t current = Current();
  for (std::int16_t k = 1; k <= PeriodsPerYear(); ++k) {
    const unsigned char* periodName = mBlock->PeriodNames[k - 1].data();
    // Empty names are skipped, so blank input does not match an unnamed period.
    if (periodName[0] == 0 || periodName[0] > 4 || PStrCompare(text, periodName) != 0) continue;
    const auto period = static_cast<std::int16_t>(current / 100 * 100 + k);
    // With 203 current, the name of period 2 gives 202, while that of period 5 would be 205, still
    // ahead, and so gives 105.
    return period > current ? static_cast<std::int16_t>(period - 100) : period;
  }
  return 0;
}

// One year past the list is named by counting up from the last name: after "2026" it gives "2027".
// Years further out, or negative, give an empty string.
StringPtr CPeriods::GetYearName(int year, StringPtr out) const {
  const int count = YearNameCount();
  out[0] = 0;
  if (year >= 0 && year < count) {
    StringToPStr(mYearNames[year], out);
  } else if (year == count && count > 0) {
    StringToPStr(mYearNames.back(), out);
    IncrementYearName(out);
  }
  return out;
}

void CPeriods::SetYearName(int year, ConstStr255Param name) {
  if (year >= 100 || year < 0) BV_FAIL("SetYearName");
  // Any years skipped by the growth get empty names, keeping the rule that entry y names year y.
  if (year >= YearNameCount()) mYearNames.resize(year + 1);
  mYearNames[year] = CutName(name + 1, name[0], kYearNameBytes);
  mYearNamesChanged = true;
}

// Edits digits in place and leaves the length alone. In "2023/24" the last digit makes 25, then
// the digit before the slash is raised too, giving "2024/25".
void CPeriods::IncrementYearName(StringPtr name) {
  int i = name[0];
  while (i >= 1) {
    // Add one at i, carrying leftward through nines.
    int at = i;
    for (; at >= 1; --at) {
      if (name[at] >= '0' && name[at] <= '8') {
        ++name[at];
        break;
      }
      if (name[at] != '9') break;
      name[at] = '0';
    }
    // The carry ran off the front, so nothing is left to raise.
    if (at < 1) return;
    // On to the digit just before the nearest "/" to the left.
    int slash = at - 1;
    while (slash >= 1 && name[slash] != '/') --slash;
    if (slash < 1) return;
    i = slash - 1;
  }
}

std::string CPeriods::PeriodNameList() const {
  std::string list;
  for (std::int16_t p = FirstPeriodWithData(); p > 0 && p <= Current(); p = AddPeriods(p, 1)) {
    // Index 0 is left out here as in the history popup; no separator has been added yet, so the
    // list cannot begin with one.
    if (WindowIndex(p) == 0) continue;
    Str255 name;
    if (!list.empty()) list += ';';
    list += PStrToString(GetPeriodAndYearName(p, name));
  }
  return list;
}

std::string CPeriods::YearNameList() const {
  std::string list;
  const int firstYear = FirstPeriodWithData() / 100;
  for (int y = Current() / 100; y >= firstYear && y >= 0; --y) {
    Str255 name;
    // The test is on the year, not on an empty list, so a nameless current year still keeps its
    // place.
    if (y != Current() / 100) list += ';';
    list += PStrToString(GetYearName(y, name));
  }
  return list;
}

// ---- Period popups ----

std::string CPeriods::ItemText(std::int16_t period, bool withYear, bool withEndDate) const {
  Str255 name;
  // Without the year the end date is left out too, even if withEndDate is set.
  if (!withYear) return PStrToString(GetPeriodName(period, name));
  std::string text = PStrToString(GetPeriodAndYearName(period, name));
  if (withEndDate) {
    Str255 date;
    text += " ends " + PStrToString(StartNumFormatter().FormatDate(0, EndDate(period), date));
  }
  return text;
}

void CPeriods::FillRange(PeriodPopupItems& items, std::int16_t from, std::int16_t to, bool withYear,
                         bool withEndDate) const {
  // The test for 0 is what ends the loop if a step lands there: AddPeriods keeps 0 at 0, which
  // would stay below the end forever.
  for (std::int16_t p = from; p != 0 && p <= to; p = AddPeriods(p, 1)) items.push_back({ItemText(p, withYear, withEndDate)});
}

void CPeriods::FillOpenPeriodPopup(PeriodPopupItems& items, bool withYear, bool withEndDate) const {
  // An exempt log-in may choose locked periods, so they are listed; LockedItems returns 0 in that
  // case to keep the item numbers in step.
  if (mLockExempt) return FillOpenPeriodPopupWithLocks(items, withYear, withEndDate);
  FillRange(items, FirstUnlockedPeriod(), Current(), withYear, withEndDate);
}

void CPeriods::FillOpenPeriodPopupWithLocks(PeriodPopupItems& items, bool withYear, bool withEndDate) const {
  const std::int16_t firstUnlocked = FirstUnlockedPeriod();
  for (std::int16_t p = FirstOpenPeriod(); p != 0 && p <= Current(); p = AddPeriods(p, 1)) {
    if (p >= firstUnlocked) {
      items.push_back({ItemText(p, withYear, withEndDate)});
    } else if (mLockExempt) {
      items.push_back({ItemText(p, withYear, withEndDate) + " [locked]"});
    } else {
      items.push_back({ItemText(p, false, false) + " [locked]", false});
    }
  }
}

void CPeriods::FillUnpurgedPeriodPopup(PeriodPopupItems& items, bool withYear, bool withEndDate) const {
  for (std::int16_t p = FirstClosedPeriod(); p != 0 && p <= Current(); p = AddPeriods(p, 1)) {
    const int index = WindowIndex(p);
    if (index == 0) continue;
    items.push_back({ItemText(p, withYear, withEndDate), index > 0});
  }
}

void CPeriods::FillPeriodsWithDataPopup(PeriodPopupItems& items, char mode) const {
  const bool ahead = mode == '0';
  const std::int16_t last = ahead ? AddPeriods(Current(), kPeriodsAhead) : Current();
  // This is budget index 0, so periods older than the budget slots are listed but cannot be
  // chosen.
  const std::int16_t firstEnabled = AddPeriods(Current(), -kBudgetCurrentIndex);
  for (std::int16_t p = FirstPeriodWithData(); p != 0 && p <= last; p = AddPeriods(p, 1)) {
    items.push_back({ItemText(p, true, false), !ahead || p >= firstEnabled});
  }
}

void CPeriods::FillHistoryPeriodPopup(PeriodPopupItems& items, int n, bool separators) const {
  // The extra slot per year is where the divider goes: with 12 periods, the step after 112 is 113,
  // recognised below as PeriodsPerYear() + 1.
  const int extra = separators ? 1 : 0;
  const std::int16_t last = AddPeriods(Current(), n > kPeriodWindow ? kPeriodsAhead : 0);
  const std::int16_t first = FirstPeriodWithData();
  for (int k = 0; k < n; ++k) {
    const std::int16_t p = AddPeriods(first, k, extra);
    if (p <= 0) break;
    if (separators && p % 100 == PeriodsPerYear() + 1) {
      if (!items.empty()) items.push_back({"(-", false});
      continue;
    }
    if (p > last) break;
    if (WindowIndex(p) != 0) items.push_back({ItemText(p, true, false)});
  }
}

void CPeriods::FillPeriodNamePopup(PeriodPopupItems& items) const {
  // Year 1 merely makes the number valid; the text depends on the period within the year, so item
  // n is period n.
  for (int n = 1; n <= PeriodsPerYear(); ++n) items.push_back({ItemText(std::int16_t(100 + n), false, false)});
}

// How many items the open-period popup lacks at its start; OpenIndexToPeriod and PeriodToOpenIndex
// must both apply it.
int CPeriods::LockedItems() const { return mLockExempt ? 0 : mBlock->LockedCount; }
// The popup skips index 0, so when the closed periods reach back that far, items after the gap are
// one place lower than plain counting gives. The items before the gap are disabled.
int CPeriods::UnpurgedShift() const { return WindowIndex(FirstClosedPeriod()) <= 0 ? 1 : 0; }
int CPeriods::HistoryShift() const { return WindowIndex(FirstPeriodWithData()) == 0 ? 1 : 0; }

std::int16_t CPeriods::OpenIndexToPeriod(int item) const {
  // With 203 first open and one period locked, item 1 is 204, or 203 for an exempt log-in.
  return AddPeriods(FirstOpenPeriod(), item - 1 + LockedItems());
}
int CPeriods::PeriodToOpenIndex(std::int16_t period) const {
  return PeriodsBetween(FirstOpenPeriod(), period) + 1 - LockedItems();
}
// For the popup that shows locked periods, so nothing is shifted.
std::int16_t CPeriods::PeriodForOpenItem(int item) const { return AddPeriods(FirstOpenPeriod(), item - 1); }
int CPeriods::OpenItemForPeriod(std::int16_t period) const { return PeriodsBetween(FirstOpenPeriod(), period) + 1; }
std::int16_t CPeriods::PeriodForUnpurgedItem(int item) const {
  return AddPeriods(FirstClosedPeriod(), item - 1 + UnpurgedShift());
}
int CPeriods::UnpurgedItemForPeriod(std::int16_t period) const {
  return PeriodsBetween(FirstClosedPeriod(), period) + 1 - UnpurgedShift();
}
std::int16_t CPeriods::PeriodForDataItem(int item) const { return AddPeriods(FirstPeriodWithData(), item - 1); }
int CPeriods::DataItemForPeriod(std::int16_t period) const {
  return PeriodsBetween(FirstPeriodWithData(), period) + 1;
}
std::int16_t CPeriods::PeriodForHistoryItem(int item, bool separators) const {
  // The separators flag must match the one used for the fill. From 111 with dividers, item 4 is
  // 201: 111, 112, the divider, then 201.
  return AddPeriods(FirstPeriodWithData(), item - 1 + HistoryShift(), separators ? 1 : 0);
}
int CPeriods::HistoryItemForPeriod(std::int16_t period, bool separators) const {
  return PeriodsBetween(FirstPeriodWithData(), period, separators ? 1 : 0) + 1 - HistoryShift();
}

// ---- Year names in the General table ----

namespace {

const unsigned char kYearCode[] = {1, CGeneral::kYearNamePrefix};

// A General record object whose own selection holds the year-name records (stored Code
// beginning "Y") in ascending year order.
OwnedRecord YearRecords() {
  // The prefix character plus one is the exclusive upper bound, so the two searches keep exactly
  // the codes that begin with the prefix.
  static const unsigned char next[] = {1, CGeneral::kYearNamePrefix + 1};
  OwnedRecord record = NewRecordOnSelection(kGeneralTable);
  CSelection* selection = record->Selection();
  selection->Search(kSearchNew, GeneralFields::Code, kRelationAtLeast, std::intptr_t(kYearCode));
  selection->Search(kSearchNarrow, GeneralFields::Code, kRelationLess, std::intptr_t(next));
  const std::int16_t field = GeneralFields::Long;
  const std::uint32_t ascending = kDirectionAscending;
  selection->VSortByField(1, &field, &ascending);
  return record;
}

// SetField takes raw bytes, so the year is laid out as four little-endian bytes first.
void SetYearOf(CRecord& record, std::int32_t year) {
  unsigned char bytes[4];
  WriteLittle32(bytes, std::uint32_t(year));
  record.SetField(GeneralFields::Long, bytes);
}

}  // namespace

void CPeriods::LoadYearNames() {
  OwnedRecord record = YearRecords();
  mYearNames.clear();
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
    Str255 name = {0};
    // A record that cannot be loaded still adds an empty name, so the names after it keep their
    // years.
    if (record->LoadAt(i)) record->GetShortFieldText(GeneralFields::Description, name, 255);
    mYearNames.push_back(CutName(name + 1, name[0], kYearNameBytes));
  }
  mYearNamesChanged = false;
}

void CPeriods::SaveYearNames() {
  StSessionTransaction transaction(kTransSaveYearNames);
  OwnedRecord record = YearRecords();
  // Counted once before the loop: entries below this number overwrite stored records in year
  // order, and the rest become new ones.
  const std::int32_t stored = record->Selection()->Count();
  for (int i = 0; i < YearNameCount(); ++i) {
    Str255 name;
    StringToPStr(mYearNames[i], name);
    if (i >= stored) {
      OwnedRecord added = NewRecordOnSelection(kGeneralTable);
      Str255 code = {0};  // SetField reads the field's whole width
      PStrCopyMax(kYearCode, code, sizeof code);
      added->SetField(GeneralFields::Code, code);
      added->SetField(GeneralFields::Description, name);
      SetYearOf(*added, i);
      added->Write();
      continue;
    }
    if (!record->LoadAt(i)) BV_FAIL("SaveYearNames: year record vanished");
    record->ReadWithLock();
    record->SetField(GeneralFields::Description, name);
    // Entry i names year i: the record takes that year, so a stored duplicate or gap
    // cannot shift the names onto other years.
    SetYearOf(*record, i);
    record->Write();
  }
  // Selected afresh after the loop. The records it rewrote now hold years from 0 up, so the
  // deletion of those marked -1 cannot touch them.
  OwnedRecord marked = YearRecords();
  const std::int32_t unused = -1;
  marked->Selection()->Search(kSearchNarrow, GeneralFields::Long, kRelationEqual, std::intptr_t(unused));
  if (marked->Selection()->Count() > 0) marked->Selection()->DeleteSelection();
  mYearNamesChanged = false;
}

void CPeriods::RewriteYearNames() {
  {
    // The inner scope destroys this transaction object before SaveYearNames creates its own. With
    // the old records deleted, SaveYearNames then adds each name as a new record.
    StSessionTransaction transaction(kTransSaveYearNames);
    OwnedRecord stored = YearRecords();
    if (stored->Selection()->Count() > 0) stored->Selection()->DeleteSelection();
  }
  SaveYearNames();
}
