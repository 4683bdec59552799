// The Jobs and Job Sheet Items list windows. The Jobs list opens a new job without a pending
// code (so it takes the next job number) and guards New by "Create Jobs". The Job Sheet
// Items list makes new items budgets while its Budgets tab is shown, else pending items,
// and its Pending tab moves the highlighted items to Processed without billing them. Main
// thread.
#pragma once

#include <cstdint>

#include "lists/tabbed_file_list.h"

// The command that moves the highlighted pending items to Processed.
constexpr std::int32_t kMoveToProcessedCommand = 2009;
constexpr std::int32_t kSumJobSheetCommand = 3023;

// The general-data characters that remember the tab each window was left on.
constexpr int kCharJobsTab = 9, kCharJobSheetTab = 10;

// What Sum Selection adds up over the highlighted job sheet items.
struct JobSheetSum {
  std::int32_t count = 0;
  double costs = 0, charges = 0;
};

class CJobList : public CTabbedFileList {
 public:
  explicit CJobList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  // Starts on the tab the window was left on (All Jobs without job costing).
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Deletes the highlighted jobs that may go (quoted, or complete without pending items, or
  // any without job costing) with their job sheet items, in one database transaction;
  // jobs open in windows and active jobs stay.
  void DeleteRecords(int flag) override;
};

class CJobEntryList : public CTabbedFileList {
 public:
  explicit CJobEntryList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // The tab's items; a user without "See All Job Sheet items" sees only his or her own.
  void Reselect(CSelection* selection) override;

  // The count, costs and charges of the highlighted items.
  JobSheetSum SumSelection();

  // Sets the highlighted pending items to Processed now (locked ones are skipped and
  // counted); the number moved.
  std::int32_t MoveToProcessed();
  bool ShowsBudgets() const;
  bool ShowsPending() const;
};
