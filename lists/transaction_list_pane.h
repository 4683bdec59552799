// CTransListPane: the record list of the transaction table. Beside the fields it shows the
// transaction's own columns: the amount outstanding (-1), the net amount (-2) and a warning
// mark for a name without a bank account number (-3); the period by its name, the type by
// the name that fits the column, amounts as money in the transaction's currency and the
// status as "Posted"/"Unposted" (or "P"/"U" in a narrow column), with icons beside them.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_list.h"

class CRecord;

// Column fields of the transaction list.
constexpr std::int16_t kOutstandingColumn = -1, kNetColumn = -2, kNoBankAccountColumn = -3;

// The amount a transaction still owes: (the prompt-payment amount while that offer stands,
// else Gross) less AmtPaid. The offer stands when promptPayment is asked for, the amount and
// Gross are above 0 and today is not after its date (one definition for every caller).
double TransactionOutstanding(CRecord& transaction, bool promptPayment);

// Icons of the transaction list's cells.
constexpr int kFlaggedIcon = 145, kPrintedIcon = 149, kRecurringIcon = 168, kEmailedIcon = 173,
              kNoBankAccountPicture = 1900;

// The status text of a column of width pixels at the screen scale: "Posted"/"Unposted"
// when wider than 60 scaled points, else "P"/"U"; an empty status stays empty.
std::string StatusCellText(const std::string& status, std::int16_t width, double screenScale);

class CTransListPane : public CRecordList {
 public:
  // Set by windows that list invoices to pay: the outstanding column counts a standing
  // prompt-payment offer.
  bool promptPaymentOutstanding = false;

  std::string GetText(std::int32_t row, std::int16_t column) override;
  // The record list's expressions, then the six a row of the server's row cache carries for
  // the pane: "Currency", "Printed or TestFlags(Flags, #20)", "Flag", "Type", "Recurring"
  // and "Emailed".
  std::string GetColumnExpressions() override;
  // A cached cell as from the record: the period's name, the type's name, money in the
  // row's currency, the status word.
  std::string FormatCell(std::int16_t column, const std::string& raw) override;
  // Payments and receipts of a three-letter type in italics; icons for printed, e-mailed,
  // recurring and flagged transactions; the warning picture of a name without a bank
  // account; an expired prompt-payment offer struck through. (Rows from the server's row
  // cache are drawn as text.)
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  std::string VirtualColumnText(std::int16_t field) override;
  // A transaction list sorts by none of its virtual columns.
  bool KeyOrderServesVirtualColumns() const override { return false; }
  // Post (outside Receivable, Posted and Payable), and for one highlighted row Get Info,
  // Receipt This Invoice and Pay This Invoice, as the Transactions window enables them.
  void AddContextCommands(CContextMenu& menu) override;
  // Find Related starts from the relation of the Transactions window's view (from the first
  // highlighted transaction's type in other windows).
  std::int16_t FindRelatedFlags() override;
  // Prints the transaction report (transaction_list_report.h) instead of the plain list.
  void Print(bool highlightedOnly, bool subtotal) override;
  bool PrintsOwnReport() const override { return true; }
  bool PrintsOnKeptPage() const override { return true; }

 protected:
  // Copy writes the transactions export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};
