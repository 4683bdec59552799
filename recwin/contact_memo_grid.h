// CContactEditList: the grid of a name's contact memos on the Contacts tab of the name
// window: a row per memo, its date, its text and the date to call back (empty when none).
// A new row is dated now; Tab past the last cell adds a row unless the document keeps Tab
// from adding lines. The rows are the window's; every edit tells the window (its memos
// changed), which writes them with the name. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "dialogs/edit_cell_list.h"
#include "records/owned_record.h"

class CSelection;

constexpr std::int32_t kMaxContactMemos = 10000;

// One memo: a Memo record bound to the window's memo selection.
class CMemoLine : public CEditLine {
 public:
  explicit CMemoLine(CRecord* memo) : record(memo) {}
  std::string GetText(std::int32_t column) const override;
  void SetText(std::int32_t column, const std::string& text) override;
  Date1904 RecallDate() const;
  void ClearRecallDate();
  OwnedRecord record;
};

class CContactEditList : public CEditCList {
 public:
  CSelection* memoSelection = nullptr;  // the window's, for new rows
  // Whether Tab on the last cell adds no line (the document's setting).
  bool tabAddsNoLines = false;

  std::unique_ptr<CEditLine> NewLine() override;
  std::int16_t Type(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  void UpdateMenus() override;
  // Tab: the next cell, or a new memo line past the last cell (or with no rows).
  void NextMemoCell();
  // The memo of a row; null outside the rows.
  CMemoLine* Memo(std::int32_t row) const;
  // Empties every recall date on or before today; the count emptied.
  std::int32_t ClearDueRecallDates(Date1904 today);
};
