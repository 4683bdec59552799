// CHistoryMatrix: the account enquiry's balances grid, one row per period from the current
// one back to the first period with data: period, opening balance, movement, closing
// balance, a spacer, budget, the budget of the period's financial year and what is left of
// it (columns and widths: data/balances_grid_columns.tsv). The figures are copied when the
// ledger is set, so balances that included unposted transactions stay as they were after
// the calculation's temporary ledgers are gone. Until a ledger is set only the periods
// show. A click on a row with data asks the owner for the movements of that period.
// CBalancesHeading draws the titles above it (and above the sales enquiries' grid). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"

class CEnquiryBase;
class CLedger;
struct TsvTable;

// One row's figures.
struct PeriodFigures {
  std::int16_t period = 0;
  double opening = 0, movement = 0, closing = 0;
  std::int32_t budget = 0, annualBudget = 0;
};

class CHistoryMatrix : public CListPane {
 public:
  CEnquiryBase* owner = nullptr;

  // Binds the pane in place with its columns; rows for the periods held.
  void SetupGrid(CView* enclosure, CEnquiryBase* form, const Rect& place, std::int16_t item);
  // The ledger's figures (none: not loaded), amounts in the currency (empty: base).
  void SetLedger(CLedger* ledger, const std::string& currency);
  bool Loaded() const { return mLoaded; }
  const std::vector<PeriodFigures>& Figures() const { return mRows; }
  // The period of a row: the current period moved back by the row.
  std::int16_t PeriodOfRow(std::int32_t row) const;

  std::string GetText(std::int32_t row, std::int16_t column) override;
  bool DoClick(Point point, const CMachineEvent& event) override;

 private:
  std::vector<PeriodFigures> mRows;
  std::string mCurrency;
  bool mLoaded = false;
};

// The column titles over the grid.
class CBalancesHeading : public CPane {
 public:
  CListPane* grid = nullptr;  // whose columns it titles
  void Draw(const Rect& r) override;
};

// The grid's columns at the screen scale.
ColumnTable BalancesGridColumns(double scale);
// A grid column of a table's row whose cells from the one given are its title ("-" none),
// width in points and alignment.
RecordListColumn TsvGridColumn(const TsvTable& table, std::size_t row, std::size_t cell, double scale);
