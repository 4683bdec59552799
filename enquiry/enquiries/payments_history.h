// The rows of the payments history's "Invoices" and "Payments" tabs: each invoice followed by
// the allocations that paid it (invoice-major), or each payment followed by the invoices it
// paid (payment-major), paired through the Payments records; the same rows read from the
// output of the server's history report; and the texts of rows without a transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

struct HistoryRow {
  std::int32_t transactionSlot = -1;  // the transaction shown; -1 none
  std::int32_t allocationSlot = -1;   // the Payments record of a minor row; -1 on a major row
  bool missing = false;               // the allocation names a transaction that is gone
  Date1904 date = 0;                  // a date the report supplied; 0: the allocation's own
  bool Major() const { return allocationSlot == -1; }
};

class HistoryRows {
 public:
  // Appends a row; a transaction slot of -2 is stored as -1 with the missing flag on.
  void Add(std::int32_t allocationSlot, std::int32_t transactionSlot, Date1904 date = 0);
  void RemoveLast() {
    if (!mRows.empty()) mRows.pop_back();
  }
  void Clear() { mRows.clear(); }
  const std::vector<HistoryRow>& Rows() const { return mRows; }

 private:
  std::vector<HistoryRow> mRows;
};

// The invoices (newest first), each followed by its allocations with the paying transaction.
void InvoiceMajorRows(CSelection& invoices, HistoryRows& rows);
// The payments (newest first), each followed by the invoices it paid; with incompleteOnly,
// invoices paid in full are left out, and a payment none of whose allocations is left loses
// its own row (one without any allocation keeps it).
void PaymentMajorRows(CSelection& payments, bool incompleteOnly, HistoryRows& rows);

// Reads the history report's lines "%d\t%d\t%19s" (transaction slot, allocation slot, date)
// into rows: a first number of -3 removes the last row; reading ends at the first line that
// does not give three fields. Lines end at CR or LF (either, both, or blank lines between).
void ReadHistoryReportText(const std::string& text, HistoryRows& rows);

// The cells of a row without a transaction, for the TransDate, Type, Description and Gross
// columns: a contra or write-off ("~", "Contra/Writeoff"), an overpayment ("++",
// "Overpayment") or a missing transaction ("??", "Missing!").
struct HistoryRowTexts {
  Date1904 date = 0;
  std::string type, description;
  double amount = 0;
  bool hasAmount = false;
};
HistoryRowTexts TextsOfRowWithoutTransaction(const HistoryRow& row);

// The aging panel: a name's debtor balances (90 days and over, 60, 30, current, and their
// sum, which they owe) and its creditor balance; summed over every name whose code begins
// with a code ending in ".".
struct NameAging {
  std::int32_t names = 0;
  double d90 = 0, d60 = 0, d30 = 0, current = 0, creditor = 0;
  double TheyOwe() const { return d90 + d60 + d30 + current; }
};
NameAging AgingOfNames(const std::string& code);
