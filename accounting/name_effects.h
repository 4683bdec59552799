// Posting effects on names: a posted transaction's change to the receivable and payable
// control accounts carried into its customer's aging columns and its supplier's creditor
// balance, and a head-office receipt or payment spread over the names of the invoices it pays.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CRecord;

// The control-account changes of one transaction: receivables (Debit - Credit over lines of
// AR ledgers) and payables (Credit - Debit over lines of AP ledgers).
struct SControlTotals {
  double receivables = 0;
  double payables = 0;
};

// Applies the transaction's effects on names (nothing without a NameCode or with Flags
// 0xC0) and sets its Aging to the current aging cycle (the caller writes the transaction).
// sequence is the transaction's SequenceNumber (known before its first write, when it is
// posted as it is written).
// cancelSequence names the receipt or payment a head-office reversal undoes (0: none). A
// head-office transaction whose rows disagree with the totals by 0.005 or more is refused
// before any name changes: false.
// sales, when given, gathers each sale's date by name instead of noting it at once
// (NoteSales notes them). payments, when given, is a Payments record on a selection of its
// own that the caller keeps across calls, searched for the allocation rows instead of one
// made for the call.
using NameSales = std::map<std::string, std::uint32_t>;
bool PostNameEffects(CRecord& transaction, std::int32_t sequence, std::int32_t cancelSequence, SControlTotals totals,
                     NameSales* sales = nullptr, CRecord* payments = nullptr);

// Each name's DateOfLastSale becomes the later of itself and the gathered date.
void NoteSales(const NameSales& sales);
