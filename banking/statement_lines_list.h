// CQIFList: the grid of the Statement Coding window (statement_coding_window.h) in which the
// lines of a loaded bank statement (CQIFLine, import/statement_line.h) are reviewed and
// coded: to an account (split over several accounts when the line amount is lowered), to a
// customer or supplier whose outstanding invoices the money pays, or skipped. The list owns
// the lines; every change it makes reports itself to the owner (changed). Columns are those
// of grid declaration 555: mode, reconcile box, reference, date, to/from, description,
// received, paid, name, account (or the invoices paid), account name, line amount.
// Continuation lines (the split lines of a transaction) show only the last three.
//
// The operations below work without a window (the tests drive them directly); the pane's
// clicks, keys and commands call them. Main thread, a document open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "import/auto_allocation_rules.h"
#include "import/statement_line.h"
#include "dialogs/edit_cell_list.h"

constexpr std::int16_t kStatementLinesColumns = 555;
// The grid's columns.
enum EStatementColumn : std::int32_t {
  kColMode = 0, kColReconcile, kColReference, kColDate, kColToFrom, kColDescription, kColReceived, kColPaid,
  kColName, kColAccount, kColAccountName, kColLineAmount
};
constexpr std::int32_t kApplyNamedAllocationCommand = 3077, kMakeAllocationRuleCommand = 3078;

class CQIFList : public CEditCList {
 public:
  // The statement's settings: the default accounts, its bank account and currency (empty:
  // the home currency) and whether auto-reconcile is on (which shows column 1).
  StatementDefaults defaults;
  std::string bankAccount;
  std::string currency;
  bool autoReconcile = false;
  // Told after every change of a line (an edit, a click, a command).
  std::function<void()> changed;

  // The lines shown from now on (the list owns them).
  void TakeLines(StatementLines newLines);
  StatementLines& Rows() { return mRows; }
  const StatementLines& Rows() const { return mRows; }

  // "Skip", "Auto", "Default" or "Manual" for a first line; "" for a continuation line.
  std::string ModeText(std::int32_t row) const;
  // Whether the line differs from what the readers made of it by default: it pays
  // invoices, or is coded by hand to an account other than the default accounts.
  bool HasUserCoding() const;

  // ---- Coding, as the clicks and commands do it ----
  // Column 0: skip on or off (off: the whole amount back on the line, whose amount cell then
  // opens; on: the transaction's split lines go, reconcile with them unless it repeats a
  // line of the books).
  void ToggleSkip(std::int32_t row);
  // Column 1: false (a beep) for a skipped line that repeats nothing, else toggled.
  bool ToggleReconcile(std::int32_t row);
  // The delete-line command on a continuation line: its amount goes back to the line above;
  // false (a beep) on a first line.
  bool DeleteSplitLine(std::int32_t row);
  // Codes the transaction of the row by the rule: skip, pay a name's invoices or an invoice,
  // or split over the rule's accounts.
  void ApplyRule(std::int32_t row, const SAutoAllocationRule& rule);
  // The invoice chooser of a line that pays a name's invoices (a click on its invoices): the
  // Apply Overpayment window, allocating only, over the name's open invoices with what the
  // line and the statement's other lines pay on each; OK replaces the line's payment record.
  // False when cancelled. Discounts and write-offs are not taken from a statement.
  bool ChooseInvoices(std::int32_t row);
  // Description and to/from exchanged on every line.
  void SwapTexts();
  // The first line of the transaction the row belongs to.
  std::int32_t FirstLineOf(std::int32_t row) const;

  // ---- CEditList ----
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  // Leaving the name cell: a customer ("CR") or supplier ("CP") code whose invoices the money
  // pays (refused when none, or in another currency than the bank's); empty clears it.
  // Leaving the account cell: an account of the books; the line is then coded to it.
  bool ValidateCell(CellRef cell, const std::string& text) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;

 private:
  CQIFLine* Line(std::int32_t row);
  const CQIFLine* Line(std::int32_t row) const;
  // The transaction's lines after the first one removed.
  void RemoveSplitLines(std::int32_t first);
  // After a line amount changed: a line for the difference when the lines no longer add up.
  void Rebalance(std::int32_t row);
  void Changed();
  void Redraw();

  StatementLines mRows;
};

// The text of the invoices a payment record pays: their references, joined by ", ".
std::string PaidInvoicesText(const SAllocationRequest& payment);
