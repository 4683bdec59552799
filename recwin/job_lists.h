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

class CJobList : public CTabbedFileList {
 public:
  explicit CJobList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
};

class CJobEntryList : public CTabbedFileList {
 public:
  explicit CJobEntryList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  // Sets the highlighted pending items to Processed now (locked ones are skipped and
  // counted); the number moved.
  std::int32_t MoveToProcessed();
  bool ShowsBudgets() const;
  bool ShowsPending() const;
};
