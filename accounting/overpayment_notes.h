// Notes that carry money a name is owed or has paid ahead: the pair of posted invoices an
// overpaid receipt or payment leaves (one the payment settles, a negative one that stays
// open as the name's credit), and the posted invoice that carries a deposit on an order.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CDetail;
class CSubFile;
class CTransaction;

// The TaxCode of the account named by code's account part (before the first "-", at most
// 7 bytes); empty when there is none.
std::string AccountTaxCode(const std::string& code);

// A line appended to details with the transaction's period and type code, account through
// SetAccountCode, the four amounts and taxCode (cut to 5 bytes); no Flags.
CDetail& AddDetailLine(CSubFile& details, CTransaction& trans, const std::string& account, double debit,
                       double credit, double tax, double gross, const std::string& taxCode);

// Records an overpayment of amount by name (type "DI" for a debtor, "CI" for a creditor) as
// two posted invoices on the contra suspense account: +amount, and -amount under the same
// reference followed by "-". Returns the first note's SequenceNumber, to which the caller
// allocates the payment. Notes that do not post are deleted and Exception is thrown.
std::int32_t CreateDebitCreditPair(const std::string& type, const std::string& name, double amount,
                                   const std::string& description, std::int16_t period, Date1904 date,
                                   const std::string& currency);

// Writes and posts the invoice (type "DI" or "CI") that carries a deposit of amount on the
// order orderSequence, its one line on the deposit item's sales (DI) or cost-of-sales (CI)
// account. Returns its SequenceNumber; a note that does not post is deleted and Exception is
// thrown.
std::int32_t CreateDepositCredit(const std::string& type, const std::string& name, const std::string& item,
                                 double amount, const std::string& description, std::int16_t period, Date1904 date,
                                 const std::string& currency, std::int32_t orderSequence);
