// The period block of the document globals and CPeriods, the document's periods object
// that interprets it: the block's stored form, the periods object, and installing one as
// the document's, for ledgers (records/ledger_periods.h) and the default date of date
// entry (foundation/default_date.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"

constexpr int kPeriodWindow = 92;        // window indexes 0..91, 91 = the current period
constexpr int kMaxPeriodsPerYear = 15;
constexpr int kMaxOpenPeriods = 91;
constexpr std::size_t kPeriodBlockSize = 1556;

// Global area 2 of the document: the period table. Dates are seconds since 1904; entry i
// of each array belongs to the period at window index i.
struct PeriodBlock {
  std::int16_t PeriodsPerYear = 12;
  std::int16_t CurrentPeriod = 0;
  std::uint8_t ClosedCount = 0;
  std::uint8_t OpenCount = 1;
  std::array<std::array<unsigned char, 5>, kMaxPeriodsPerYear> PeriodNames{};  // length-prefixed
  std::array<std::uint32_t, kPeriodWindow> OpenedDates{};
  std::array<std::uint32_t, kPeriodWindow> ClosedDates{};
  std::array<std::uint32_t, kPeriodWindow> PurgedDates{};
  std::array<std::uint32_t, kPeriodWindow> EndDates{};
  std::uint8_t KeepUnlockedCount = 0;
  std::uint8_t LockedCount = 0;
};

// One item of a period popup: its text, taken literally, and whether it can be chosen.
struct PeriodPopupItem {
  std::string text;
  bool enabled = true;
};
using PeriodPopupItems = std::vector<PeriodPopupItem>;

// CPeriods: the document's periods object, which interprets the period block. Period
// numbers are year * 100 + the period within the year (212: period 12 of year 2). The
// window is the current period (index 91) and the 91 before it (index 0).
class CPeriods : public CObject {
 public:
  // The document's periods object (InstallPeriods), null while none is installed.
  static CPeriods* Installed();

  // ---- Binding and defaults ----
  explicit CPeriods(PeriodBlock& block) { AttachPeriodBlock(block); }
  // Binds to a period block (never owned) and starts an empty year-name list.
  void AttachPeriodBlock(PeriodBlock& block);
  // A new document's block: 12 periods, current 101 opened today, ending 31 January of
  // this calendar year; year names last year .. year + 2; the changed flag set.
  void SetDefaults();
  PeriodBlock& Block() { return *mBlock; }
  const PeriodBlock& Block() const { return *mBlock; }

  // ---- Period arithmetic and the window ----
  std::int16_t Current() const;
  std::int16_t PeriodsPerYear() const;
  // count periods after period (before, when negative); extra items per year for popups
  // with year separators. 0 stays 0; steps before year 0 give 0 or a negative number.
  std::int16_t AddPeriods(std::int16_t period, int count, int extra = 0) const;
  std::int16_t PeriodsBetween(std::int16_t from, std::int16_t to, int extra = 0) const;
  std::int16_t WindowIndex(std::int16_t period) const;
  std::int16_t BudgetIndex(std::int16_t period) const;
  Date1904 EndDate(std::int16_t period) const;
  // Sets a period's end date; a period outside the window is a broken invariant.
  void WEndDate(std::int16_t period, Date1904 date);
  Date1904 OpenedDate(std::int16_t period) const;
  bool IsPeriodInUse(std::int16_t period) const;
  bool IsOpenPeriod(std::int16_t period) const;
  bool IsLockedPeriod(std::int16_t period) const;
  // Before the 92-period window, or purged: its transactions are gone.
  bool IsPurgedPeriod(std::int16_t period) const;
  std::int16_t FirstOpenPeriod() const;
  std::int16_t FirstClosedPeriod() const;
  std::int16_t FirstUnlockedPeriod() const;
  std::int16_t LastLockedPeriod() const;
  bool IsValidPeriod(std::int16_t period) const;
  std::int16_t FirstPeriodWithData() const;
  std::int16_t StartOfRelativeYear(int n) const;
  std::int16_t BudgetStartPeriod() const;

  // ---- Dates ----
  std::int16_t DateToPeriod(Date1904 date, bool openOnly) const;
  std::int16_t DateToPeriodExtended(Date1904 date) const;
  Date1904 YearEndDate(std::int16_t period) const;
  bool IsDateInLaterOpenPeriods(Date1904 date) const;
  // Whether the date suits period p; outside it the user is asked (quiet: false instead).
  bool CheckDateInOpenPeriods(Date1904 date, std::int16_t period, bool quiet) const;

  // ---- Names ----
  StringPtr GetPeriodName(std::int16_t period, StringPtr out) const;
  StringPtr GetPeriodAndYearName(std::int16_t period, StringPtr out) const;
  // The period a name gives (ASCII case ignored): the first period of the year whose name
  // it is, in the current year, or the year before when that lies after the current
  // period; 0 when no period is named so.
  std::int16_t PeriodNumberFromName(const std::string& name) const;
  StringPtr GetYearName(int year, StringPtr out) const;
  void SetYearName(int year, ConstStr255Param name);
  static void IncrementYearName(StringPtr name);
  std::string PeriodNameList() const;
  std::string YearNameList() const;
  int YearNameCount() const { return int(mYearNames.size()); }
  bool YearNamesChanged() const { return mYearNamesChanged; }
  // Reads and writes the year names of the General table ("Y" records).
  void LoadYearNames();
  void SaveYearNames();
  // Deletes every year record ("Y" codes) and writes this object's names afresh.
  void RewriteYearNames();

  // ---- Period popups: each fill appends its items; items count from 1 ----
  // Type 1: first unlocked .. current (as type 2 while the log-in is exempt).
  void FillOpenPeriodPopup(PeriodPopupItems& items, bool withYear, bool withEndDate) const;
  // Type 2: first open .. current, locked periods marked " [locked]" (and, unless exempt,
  // shown by bare name and disabled).
  void FillOpenPeriodPopupWithLocks(PeriodPopupItems& items, bool withYear, bool withEndDate) const;
  // Type 3: first closed .. current without window index 0; periods before the window disabled.
  void FillUnpurgedPeriodPopup(PeriodPopupItems& items, bool withYear, bool withEndDate) const;
  // Type 5: "period:year" from the first period with data; mode '\\' up to the current
  // period, mode '0' up to 18 ahead with periods before current - 29 disabled.
  void FillPeriodsWithDataPopup(PeriodPopupItems& items, char mode) const;
  // Type 6: n periods from the first with data (window index 0 counted, not listed), with a
  // disabled divider before each period 1 when separators are asked for.
  void FillHistoryPeriodPopup(PeriodPopupItems& items, int n, bool separators) const;
  void FillPeriodNamePopup(PeriodPopupItems& items) const;
  // Item numbers and periods of those popups.
  std::int16_t OpenIndexToPeriod(int item) const;
  int PeriodToOpenIndex(std::int16_t period) const;
  std::int16_t PeriodForOpenItem(int item) const;
  int OpenItemForPeriod(std::int16_t period) const;
  std::int16_t PeriodForUnpurgedItem(int item) const;
  int UnpurgedItemForPeriod(std::int16_t period) const;
  std::int16_t PeriodForDataItem(int item) const;
  int DataItemForPeriod(std::int16_t period) const;
  std::int16_t PeriodForHistoryItem(int item, bool separators) const;
  int HistoryItemForPeriod(std::int16_t period, bool separators) const;

  // ---- Opening the next period (accounting/new_period.cpp) ----
  // Makes the period after the current one current: every ledger and off-ledger record
  // moves its balances and budgets one place along, the date arrays follow, and at a new
  // financial year the year is named and the profit-and-loss ledgers are closed. mode is
  // one of kNewPeriodAsk, kNewPeriodSilent, kNewPeriodAskAtYearEnd (new_period.h). False,
  // with nothing changed, when the user cancelled. The caller checks CanOpenAnotherPeriod
  // first; due recurring transactions are the caller's next step.
  bool OpenNewPeriod(int mode);

  // ---- The log-in's exemption from locked periods ----
  bool LockExempt() const { return mLockExempt; }
  void SetLockExempt(bool exempt) { mLockExempt = exempt; }

 private:
  PeriodBlock* mBlock = nullptr;
  std::vector<std::string> mYearNames;  // entry y names financial year y (at most 9 bytes)
  bool mYearNamesChanged = false;
  bool mLockExempt = false;

  std::string ItemText(std::int16_t period, bool withYear, bool withEndDate) const;
  void FillRange(PeriodPopupItems& items, std::int16_t from, std::int16_t to, bool withYear, bool withEndDate) const;
  int LockedItems() const;
  int UnpurgedShift() const;
  int HistoryShift() const;
};

// The stored 1556 bytes (little-endian integers, like the document's blocks and records)
// and back; decoding refuses a short buffer (false, block unchanged).
void EncodePeriodBlock(const PeriodBlock& block, unsigned char* out);
bool DecodePeriodBlock(const unsigned char* bytes, std::size_t length, PeriodBlock& block);

// Makes periods the document's periods object: CPeriods::Installed, the default date and
// the ledgers' period table. Null removes it (ledgers go back to the neutral table).
void InstallPeriods(CPeriods* periods);

// True when the document may be changed and fewer than 91 periods are open. The read-only
// test is the server's; until it is installed documents count as writable.
bool CanOpenAnotherPeriod();
void SetDocumentReadOnlyQuery(bool (*isReadOnly)());
