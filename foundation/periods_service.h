// CPeriods: the document's periods object, which interprets the period block of the
// document globals. Declared here so that foundation callers reach its default date;
// its operations are built by the accounting engine (accounting/periods.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/types.h"

struct PeriodBlock;

// One item of a period popup: its text, taken literally, and whether it can be chosen.
struct PeriodPopupItem {
  std::string text;
  bool enabled = true;
};
using PeriodPopupItems = std::vector<PeriodPopupItem>;

// Period numbers are year * 100 + the period within the year (212: period 12 of year 2).
// The window is the current period (index 91) and the 91 before it (index 0).
class CPeriods : public CObject {
 public:
  // ---- Without a document (foundation callers) ----
  // Today, or the current period's end date when today is later.
  static Date1904 DefaultDate();
  // Sets the end date used while no periods object is installed (0: no document).
  static void SetCurrentPeriodEnd(Date1904 end);
  // True while a document with periods is open.
  static bool Exists();
  // The installed periods object (null while none) and the function that reads its
  // current period's end; Install(null, null) removes it. The accounting engine installs.
  static CPeriods* Installed();
  static void Install(CPeriods* periods, Date1904 (*currentEnd)(const CPeriods&));

  // ---- Binding and defaults ----
  explicit CPeriods(PeriodBlock& block) { AttachPeriodBlock(block); }
  // Binds to a period block (never owned) and starts an empty year-name list.
  void AttachPeriodBlock(PeriodBlock& block);
  // A new document's block: 12 periods, current 101 opened today, ending 31 January of
  // this calendar year; year names last year .. year + 2; the changed flag set.
  void SetDefaults();
  PeriodBlock& Block() { return *mBlock; }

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
