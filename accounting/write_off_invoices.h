// Writing off invoices: each outstanding debtor (DI) or creditor (CI) invoice of a
// selection gets a credit note of the same kind for what it still owes, on the write-off
// account chosen for its side, with the invoice's tax share of that amount reversed. The
// note is posted at once; invoice and note are then both complete and settle each other
// through a pair of allocation records sharing a negative CashTrans of their own.
//
// Every refusal (privilege, locks, unposted or completed transactions, nothing to write
// off, a write-off account that does not exist or would keep the tax, an invoice whose name
// has no control account) comes before anything changes. A credit note that does not post
// is deleted again and ends the run with a message; its invoice stays as it was, and the
// invoices written off before it stay written off, each with its posted note. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

// What the Write Off Invoices window fills.
struct WriteOffDetails {
  // Set by the operation: the selection holds an outstanding DI (CI).
  bool hasDebtorInvoices = false;
  bool hasCreditorInvoices = false;
  std::int16_t period = 0;   // of the credit notes
  Date1904 date = 0;         // TransDate of the credit notes
  std::string analysis;      // at most 9 characters
  std::string description;   // at most 255; "Write-off" when empty
  std::string debtorAccount;    // write-off account (and department) of DI
  std::string creditorAccount;  // of CI
};

// The credit notes written, one per invoice in selection order, or the refusal as the user
// was shown it.
struct SWriteOffResult {
  std::vector<std::int32_t> creditNotes;
  std::string refusal;
  explicit operator bool() const { return refusal.empty(); }
};

// Whether the account's "*" tax code would keep the tax share of what it writes off (not
// when no account has a tax code at all).
bool WriteOffAccountKeepsTax(const std::string& account);

// The Write Off Invoices window: asked, once the invoices were checked, with the details
// the operation was given (the two flags set; the description "Write-off" when empty) and
// the selection still locked; it fills the period, date, analysis, description and the
// write-off accounts. False: the user cancelled and nothing is written. Without one the
// details go as given.
using WriteOffConfirmation = bool (*)(WriteOffDetails& details);
void SetWriteOffConfirmation(WriteOffConfirmation confirm);

// Writes off the outstanding DI and CI of the selection (a selection of Transactions) as
// chosen (and confirmed); the selection's lock is released on return. A cancelled
// confirmation answers no notes and no refusal.
SWriteOffResult WriteOffTransactions(CSelection& selection, const WriteOffDetails& chosen);
