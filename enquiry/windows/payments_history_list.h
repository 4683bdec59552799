// CHistoryList: the list of the payments history's "Invoices" and "Payments" tabs. Its rows
// are the window's history rows (payments_history.h), not its selection's: each major row
// is an invoice or payment, each minor row under it the partner of one allocation with the
// amount that allocation applied. A row without a transaction names what it stands for
// (a contra or write-off, an overpayment, a missing transaction). The Type cell of a major
// row is left-aligned and a rule is drawn above each major row. The list opens the
// transaction of the first highlighted row (Modify), shows its Transaction Info, and prints
// under the name looked up. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/enquiries/payments_history.h"
#include "dialogs/record_list.h"

class CHistoryList : public CRecordList {
 public:
  const HistoryRows* rows = nullptr;  // the window's; none: an empty list
  std::string printTitle;             // "Payments History for " and the name shown

  // The row count is the table's, whatever the selection holds.
  void RowCountChanged(std::int32_t) override;
  bool LoadRow(std::int32_t row) override;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  // The calculated column -1: what is still owing on an invoice ("" for payments).
  std::string VirtualColumnText(std::int16_t field) override;
  std::string GetColumnExpressions() override;
  std::int16_t RowColour(std::int32_t row) override;
  void DoubleClick(std::int32_t row) override;
  void Draw(const Rect& r) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void AddContextCommands(CContextMenu& menu) override;
  std::string ReportTitle() const override { return printTitle; }

  // The transaction slot of the first highlighted row; -1 when none is highlighted or
  // that row has no transaction.
  std::int32_t FirstHighlightedTransaction() const;

 private:
  std::int32_t mLoaded = -1;  // the row whose transaction the record holds
};

// The column title of the calculated column -1.
constexpr const char* kOwingColumnTitle = "Gross - AmtPaid";

// Opens the transaction in the transaction window, modally, over a selection of it alone;
// read-only when another window already shows it.
void OpenHistoryTransaction(std::int32_t slot);
// Opens the Transaction Info window on the transaction.
void ShowHistoryTransactionInfo(std::int32_t slot);
