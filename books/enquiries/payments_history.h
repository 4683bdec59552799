// The rows of the payments history's "Invoices" and "Payments" tabs: each invoice followed by
// the allocations that paid it (invoice-major), or each payment followed by the invoices it
// paid (payment-major), paired through the Payments records; the same rows read from the
// output of the server's history report; and the texts of rows without a transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"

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
// does not give three fields, each after its own tab. Lines end at CR or LF (either, both, or blank lines between).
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

// Which names' transactions the user may see in the history: creditors' (CI@ invoices, CPC
// payments, CRC receipts from creditors) and debtors' (DI@ invoices, CRD receipts, CPD
// refunds).
struct HistoryAccess {
  bool creditors = true, debtors = true;
};
// The access of the current user (privileges 55 and 62, asked quietly).
HistoryAccess CurrentHistoryAccess();
// The invoice type code of a name kind's lists: "DI" or "CI", or "xx" (matching nothing)
// when the user may not see that kind.
std::string HistoryTypeCode(bool debtor, const HistoryAccess& access);

// The posted payments and receipts (CP@, CR@) and the posted invoices (DI@, CI@) the user
// may see.
Owned<CSelection> PostedHistoryPayments(const HistoryAccess& access);
Owned<CSelection> PostedHistoryInvoices(const HistoryAccess& access);
// A name's code as the lists search it: a code ending in "." matches every code beginning
// with it.
bool IsNamePrefix(const std::string& code);
// Narrows to the posted transactions of the name (or names, for a code ending in ".").
void NarrowToName(CSelection& transactions, const std::string& code);
// The "All" list: every transaction of the name with a Status, without the types the user
// may not see.
Owned<CSelection> AllOfName(const std::string& code, const HistoryAccess& access);
// The "Invoices" tab of a name: its posted invoices of the type code, unpaid ("I") and,
// unless incompleteOnly, paid ("C").
Owned<CSelection> InvoicesOfName(const std::string& code, const std::string& typeCode, bool incompleteOnly);
// The posted invoices of the saved ones whose OurRef is the reference.
Owned<CSelection> InvoicesByReference(CSelection& savedInvoices, const std::string& reference);
// The posted cheques and receipts of names (CPC, CPD, CRC, CRD) whose OurRef is the reference.
Owned<CSelection> CashByReference(const std::string& reference);
// The transactions that paid the invoices, and the invoices the payments paid, through
// their Payments records.
Owned<CSelection> PaymentsOfInvoices(CSelection& invoices);
Owned<CSelection> InvoicesOfPayments(CSelection& payments);
// The NameCode of the first transaction of a selection ("" when empty).
std::string FirstNameCode(CSelection& transactions);

// What a code typed into the history names: a name (a customer, a supplier, both or
// neither, and whether it has a posted debtor invoice), or else the type of the first
// transaction with that OurRef ("" when none has it).
struct HistoryLookup {
  bool name = false;
  bool customer = false, supplier = false;
  bool postedDebtorInvoice = false;
  std::string referenceType;
  // Whether a name that is both or neither is shown as a debtor.
  bool ShowsAsDebtor() const {
    if (customer != supplier) return customer;
    return postedDebtorInvoice;
  }
};
HistoryLookup LookUpHistoryCode(const std::string& code);
// The Type of the first transaction whose OurRef is the reference ("" when none).
std::string ReferenceTypeOf(const std::string& reference);
// The Name of the name with the code ("" when none).
std::string NameOfCode(const std::string& code);
