// CProdListPane: the record list of the items. Stock figures show only for the items that
// keep them (an unstocked item shows no stock on hand, an uncounted one no count). During a
// stocktake the count column takes counts in place: a double click on an item's count opens
// an entry over the cell with the item's count at the pane's count location; Return (or
// any key the entry passes on) stores the typed number as the item's count there, in one
// short locked write, and moves the entry to the next row (Up or Shift: the row before);
// Escape closes it without storing. Serial- and batch-tracked items are counted in their
// item window instead. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/count_entry.h"
#include "dialogs/record_list.h"

class CAdHocText;

constexpr std::int16_t kItemListPaneType = 16;

class CProdListPane : public CRecordList {
 public:
  // The column whose cells take counts (StockTakeNewQty); -1 none.
  std::int16_t countField = -1;
  // The stock location of the counts; empty: the unnamed location.
  std::string countLocation;

  std::string GetText(std::int32_t row, std::int16_t column) override;
  // The record list's expressions and the item's "Flags", which tell a row of the
  // server's row cache whether the item is stocked or counted.
  std::string GetColumnExpressions() override;
  // The stocktake quantities at the count location, which a server works out by name.
  std::string ColumnName(std::int16_t field) override;
  // The counts and the stocktake columns' calculations follow this location from now on;
  // an open entry is stored first.
  void SetCountLocation(const std::string& location);
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void BecomeTarget() override;
  void Dispose() override;
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // Copy writes the items export, with Shift held their recipes.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;

 public:

  // Whether counts may be entered now: a stocktake is in progress and the user may count.
  static bool CountsMayBeEntered();
  // Opens the entry over the count cell of a row; false when none opened.
  bool BeginStocktakeEdit(std::int16_t column, std::int32_t row);
  // Stores the entry's number as the row's count and closes the entry; false (logged, a
  // beep) when the item cannot be read.
  bool CommitStocktakeEdit();
  void CancelStocktakeEdit();
  bool Editing() const { return mEntry.IsOpen(); }
  std::int32_t EditedRow() const { return mEntry.Row(); }
  CAdHocText* Entry() const { return mEntry.Entry(); }

 private:
  CCountEntry mEntry;
};
