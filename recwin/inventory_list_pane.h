// CInventoryListPane: the item window's list of the item's serial and batch stock, one row
// per Inventory record (location, identifier, quantity; during a stocktake also the count).
// While counts may be entered (a stocktake runs and the user may count) the count column is
// shaded and takes counts in place: a double click on a count opens an entry over the cell;
// Return, Tab or Down stores the typed count and moves the entry to the next row (Up or
// Shift+Tab: the row before); Escape closes it without storing. A serial-tracked item counts
// each unit 0 or 1, any item no less than 0: another number keeps the entry open. A count is
// stored at once through the books (CommitStocktakeCount): the Inventory record under its
// write lock, the difference into the item's own count under its priority lock. A click in
// the list, a scroll or the list going inactive stores an open entry first; the list taking
// the keys back drops it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/count_entry.h"
#include "dialogs/record_list.h"

class CAdHocText;

class CInventoryListPane : public CRecordList {
 public:
  // The field of the column that takes counts (StockTakeNewQty).
  std::int16_t countField;
  // Set by the item window for the item shown: whether counts may be entered now, whether
  // the item is serial tracked (counts 0 or 1), and its code (whose records are counted).
  bool countsEditable = false;
  bool wholeUnits = false;
  std::string itemCode;

  CInventoryListPane();

  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void BecomeTarget() override;
  void Deactivate() override;
  bool ScrollWheel(bool byLines, std::int32_t amount) override;
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw) override;
  void ScrollToPosition(std::int32_t h, std::int32_t v, bool redraw) override;
  // An unhighlighted row's count cell is shaded: the row's background at 13/14 of each
  // colour component.
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  // The rows have no record window of their own: a double click only counts (DoClick).
  void DoubleClick(std::int32_t) override {}
  void Dispose() override;

  // The column of the count field; -1 when the columns show none.
  std::int16_t CountColumn() const;
  // Opens the entry over the row's count; false when counts may not be entered or the row
  // cannot be read.
  bool BeginCountEdit(std::int32_t row);
  // Stores the entry's count and closes it: true when stored or no entry was open; false
  // (a beep, the entry kept) when the count is out of range, or (the entry closed) when the
  // record cannot be written.
  bool CommitCountEdit();
  void CancelCountEdit();
  bool Editing() const { return mEntry.IsOpen(); }
  std::int32_t EditedRow() const { return mEntry.Row(); }
  CAdHocText* Entry() const { return mEntry.Entry(); }

 private:
  CCountEntry mEntry;
};

// The count background of a row background: each component at 13/14, rounded down.
COLORREF CountCellShade(COLORREF background);
