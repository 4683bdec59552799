// The Jobs and Job Sheet Items list windows. The Jobs list opens a new job without a pending
// code (so it takes the next job number) and guards New by "Create Jobs". The Job Sheet
// Items list makes new items budgets while its Budgets tab is shown, else pending items,
// and its Pending tab moves the highlighted items to Processed without billing them. Main
// thread.
#pragma once

#include <cstdint>

#include "foundation/types.h"

#include "dialogs/export_to_file.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"

// The command that moves the highlighted pending items to Processed.
constexpr std::int32_t kMoveToProcessedCommand = 2009;
constexpr std::int32_t kSumJobSheetCommand = 3023;
// Command > Print Job Forms... (the transaction list's Print Invoices...).
constexpr std::int32_t kPrintJobFormsCommand = 2016;

struct TransactionFormOptions;

// The general-data characters that remember the tab each window was left on.
constexpr int kCharJobsTab = 9, kCharJobSheetTab = 10;
// The tab value of the Jobs window's Active row.
constexpr std::uint8_t kActiveJobsTabValue = 1;

// What Sum Selection adds up over the highlighted job sheet items.
struct JobSheetSum {
  std::int32_t count = 0;
  double costs = 0, charges = 0;
};

// The icons of the CC column: a processed item, and a pending item that came from a
// transaction (or drew its stock through a requisition).
constexpr int kProcessedItemIcon = 170, kFromTransactionIcon = 171;

// The job sheet items' rows: the quantity in number format 10 (empty when 0), and in the
// CC column the icon of a processed item or of a pending item with a source transaction.
constexpr std::int16_t kJobEntryListPaneType = 23;

class CJobEntryListPane : public CRecordList {
 public:
  std::string GetText(std::int32_t row, std::int16_t column) override;
  // Cached rows also carry the item's source transaction and status (the CC cell's icon).
  std::string GetColumnExpressions() override;
  // Quantities line their decimal points up as if each had two decimals.
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  // The place a quantity is drawn in, right-aligned: the cell less the width of the
  // decimals ".00" would have beyond the quantity's own.
  Rect QtyTextRect(const std::string& quantity, const Rect& cell);
  // The icon of the row's CC cell; 0 none.
  int RowIcon(std::int32_t row);
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // Copy writes the job sheet export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};

constexpr std::int16_t kJobListPaneType = 18;

// The Jobs window's pane; its commands and rows are the record list's.
class CJobListPane : public CRecordList {
 public:
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // Copy writes the jobs export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};

class CJobList : public CTabbedFileList {
 public:
  explicit CJobList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  CRecordList* MakeRecordList() override { return MakeRecordListOfType(kJobListPaneType); }
  // Starts on the tab the window was left on (All Jobs without job costing).
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Deletes the highlighted jobs that may go (quoted, or complete without pending items, or
  // any without job costing) with their job sheet items, in one database transaction;
  // jobs open in windows and active jobs stay.
  void DeleteRecords(int flag) override;
  // Export...: the highlighted jobs ("Exporting"); 0, kExportStopped, or the file error.
  OSErr ExportHighlighted();
  // Print Job Forms...: the print forms window over the job forms ('JOB_' layouts) of the
  // forms folders, for the highlighted jobs or the whole list; then the print. False when
  // there is no job form, the window was cancelled or nothing printed.
  bool PrintJobForms(TransactionFormOptions& options);
};

class CJobEntryList : public CTabbedFileList {
 public:
  explicit CJobEntryList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // The tab's items; a user without "See All Job Sheet items" sees only his or her own.
  void Reselect(CSelection* selection) override;
  // Without a filter or a narrowing to the user's own items, the record's status alone
  // tells whether it belongs to the tab (quickTabTest; else, and otherwise, the base's
  // reselection of a clone).
  bool MatchesFilter(std::int32_t slot) override;
  bool quickTabTest = true;
  CRecordList* MakeRecordList() override;

  // The count, costs and charges of the highlighted items.
  JobSheetSum SumSelection();
  // Export...: the highlighted items ("Exporting"); 0, kExportStopped, or the file error.
  OSErr ExportHighlighted();

  // Sets the highlighted pending items to Processed now (locked ones are skipped and
  // counted); the number moved.
  std::int32_t MoveToProcessed();
  bool ShowsBudgets() const;
  bool ShowsPending() const;
};
