/*
 * Shares the money of one statement line among invoices in two stages: a search selects the
 * candidate invoices, then a loop walks them in selection order, taking from the remaining amount
 * what each can absorb. What is left at the end decides between a payment record and none. The
 * invoice lookup and the allocation each make their own record and selection, so neither depends
 * on an earlier call.
 */
#include "import/statement_invoice_matcher.h"

#include <algorithm>
#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "documents/global.h"
#include "foundation/money.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::int16_t kDebtorCustomer = 2;

// The name record of the code (exactly one), loaded; null otherwise.
OwnedRecord FindName(const std::string& code) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  if (!IsExactCode(code) || SearchText(*name->Selection(), kSearchNew, NameFields::Code, code) != 1 || !name->LoadAt(0))
    return nullptr;
  return name;
}

}  // namespace

std::string InvoiceNameCode(std::uint32_t invoice) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& found = *trans->Selection();
  if (invoice == 0 || found.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                   std::intptr_t(invoice)) != noErr ||
      found.Count() != 1 || !trans->LoadAt(0)) {
    return {};
  }
  return TextOf(*trans, TransactionFields::NameCode);
}

std::optional<SAllocationRequest> AllocateAmountToInvoices(const std::string& nameCode, double amount, Date1904 date,
                                                           const std::string& type, std::uint32_t invoice,
                                                           const StatementLines& lines) {
  // "@" is the wildcard of the searches below, so a code holding one could select other names'
  // invoices.
  if (nameCode.empty() || nameCode.find('@') != std::string::npos) return std::nullopt;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& invoices = *trans->Selection();
  if (invoice != 0) {
    // An invoice given by number is not filtered by type or status, unlike those found by name.
    invoices.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(invoice));
  } else {
    // A head office's code ends in "." and its branches' codes begin with it.
    const std::string pattern = nameCode.back() == '.' ? nameCode + "@" : nameCode;
    SearchText(invoices, kSearchNew, TransactionFields::NameCode, pattern);
    SearchText(invoices, kSearchNarrow, TransactionFields::Type, type == "CR" ? "DII" : "CII");
    SearchText(invoices, kSearchNarrow, TransactionFields::Status, "P");
    const std::int16_t fields[] = {TransactionFields::TransDate};
    const std::uint32_t directions[] = {kDirectionAscending};
    invoices.VSortByField(1, fields, directions);
  }
  SAllocationRequest payment;
  payment.amount = amount;
  payment.nameCode = nameCode;
  payment.date = date;
  double remaining = amount;
  bool found = false;
  // An amount under the tolerance never enters the loop, so found stays false and the result is
  // none.
  for (std::int32_t i = 0; i < invoices.Count() && std::fabs(remaining) >= kMoneyTolerance; ++i) {
    if (!trans->LoadAt(i)) continue;
    found = true;
    const std::int32_t sequence = std::int32_t(invoices.CurrentSequenceNumber());
    const double due = trans->GetNumber(TransactionFields::Gross) - trans->GetNumber(TransactionFields::AmtPaid) -
                       SumOtherAllocations(lines, sequence, nullptr);
    // For 150.00 against dues of 100.00 and 80.00, the first takes 100.00 and the second 50.00. An
    // invoice already covered or overpaid counts as 0, so it cannot add to the remaining money.
    const double applied = std::clamp(due, 0.0, remaining);
    remaining -= applied;
    // A covered invoice gets no entry but still counts as found, so a customer's receipt can
    // become wholly an overpayment.
    if (applied >= kMoneyTolerance) payment.entries.push_back({sequence, applied, false, false});
    if (invoice != 0) payment.nameCode = TextOf(*trans, TransactionFields::NameCode);
  }
  // Looked up only after the loop, which may have replaced the code with the given invoice's own.
  // A name not found rules out an overpayment and leaves the currency unset.
  OwnedRecord name = FindName(payment.nameCode);
  if (!found || std::fabs(remaining) >= kMoneyTolerance) {
    const bool debtor = name && std::int16_t(RawField16(*name, NameFields::CustomerType)) == kDebtorCustomer;
    if (!found || type != "CR" || !debtor) return std::nullopt;
  }
  if (name && gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) payment.currency = TextOf(*name, NameFields::Currency);
  return payment;
}
