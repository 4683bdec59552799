// CDetailList: the Detail Line Items window (Show > Detail Line Items), the lines of every
// transaction split by its navigator into all, item, ledger and order lines. The detail
// table is the document's largest, so a change notice keeps the rows shown (a search
// result stays) and adds only the lines made since the last command that match the tab and
// filter. Modify Records opens the transaction of the first highlighted line; Sum Selection
// totals the highlighted lines' debits and credits. Lines are never created, duplicated or
// deleted here (the transaction window owns them). Main thread.
#pragma once

#include <cstdint>

#include "dialogs/tabbed_file_list.h"

class CDetailList : public CTabbedFileList {
 public:
  explicit CDetailList(const ListWindowKind& kind) : CTabbedFileList(kind) {}

  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

  // The transaction of the first highlighted line in the transaction window (brought to the
  // front when one shows it); false (a beep) when it is not exactly one transaction the
  // user's security level may see.
  bool OpenTransactionOfLine();
  // Sum Selection: the count of the highlighted lines, their debits, credits and net.
  void SumSelection();
  // A change notice: the rows shown stay, joined by the new lines of the tab and filter.
  void Reload();

 private:
  std::uint32_t mNextSequence = 0;  // the table's next SequenceNumber as of the last command
};
