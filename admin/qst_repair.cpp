// The Quebec sales tax repair: tax code "Q" kept as a sales-tax type made purchases
// expense their tax. The code becomes a G.S.T. type and, for each kept period, one
// correcting payment takes the expensed tax back out of the accounts and claims it.
#include <cmath>
#include <map>
#include <string>

#include "accounting/contra_invoices.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/system_lines.h"
#include "accounting/tax_table.h"
#include "admin/diagnostic.h"
#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/record_walk.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

using posting_records::ShortText;

constexpr double kTolerance = 1e-4;
constexpr std::int16_t kGSTType = 1;
constexpr std::int16_t kSalesTaxType = 2;
const char kCorrection[] = "Correction de la TVQ";

bool IsPurchaseType(const std::string& type) { return type.rfind("CP", 0) == 0 || type.rfind("CI", 0) == 0; }

bool HasUnpostedPurchases() {
  bool any = false;
  ForEachRecord(kTransactionTable, [&](CRecord& r) {
    any = any || (ShortText(r, TransactionFields::Status) == "U" && IsPurchaseType(ShortText(r, TransactionFields::Type)));
  });
  return any;
}

// The expensed tax of the posted purchase lines, by period and account (Detail.Account
// without its final "-"), in account order.
std::map<std::int16_t, std::map<std::string, double>> ExpensedTaxByPeriod() {
  std::map<std::uint32_t, std::int16_t> purchases;  // posted purchases: their periods
  ForEachRecord(kTransactionTable, [&](CRecord& r) {
    if (ShortText(r, TransactionFields::Status) == "P" && IsPurchaseType(ShortText(r, TransactionFields::Type)))
      purchases[r.Selection()->CurrentSequenceNumber()] = std::int16_t(RawField16(r, TransactionFields::Period));
  });
  std::map<std::int16_t, std::map<std::string, double>> totals;
  if (purchases.empty()) return totals;
  ForEachRecord(kDetailTable, [&](CRecord& r) {
    const double tax = r.GetNumber(DetailFields::ExpensedTax);
    const auto purchase = purchases.find(RawField32(r, DetailFields::ParentSeq));
    if (tax == 0 || purchase == purchases.end()) return;
    std::string account = ShortText(r, DetailFields::Account);
    if (!account.empty() && account.back() == '-') account.pop_back();
    totals[purchase->second][account] += tax;
  });
  return totals;
}

// The period a correction of period p goes into: p itself when it is open and not locked,
// else the first such period after it.
std::int16_t PostingPeriodFor(const CPeriods& periods, std::int16_t p) {
  for (std::int16_t q = p; q != 0 && q <= periods.Current(); q = periods.AddPeriods(q, 1))
    if (periods.IsOpenPeriod(q) && !periods.IsLockedPeriod(q)) return q;
  return periods.Current();
}

void SetText(CRecord& record, std::int16_t field, const std::string& text) { SetTextField(record, field, text); }

// Writes and posts the correcting payment of period p into period q; false when the
// posting refused it.
bool PostCorrection(const std::map<std::string, double>& taxes, std::int16_t q, double total,
                    const std::string& bank) {
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  auto& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  SetText(trans, TransactionFields::Type, "CP");
  SetField16(trans, TransactionFields::Period, std::uint16_t(q));
  SetField32(trans, TransactionFields::TransDate, DateToday());
  trans.WGross(0);
  SetMoneyField(trans, TransactionFields::AmtPaid, 0);
  SetMoneyField(trans, TransactionFields::PayAmount, 0);
  SetText(trans, TransactionFields::Description, kCorrection);
  SetText(trans, TransactionFields::Contra, bank);
  SetMoneyField(trans, TransactionFields::TaxAmount, total);
  SetText(trans, TransactionFields::Status, "U");
  OSErr error = trans.Write();
  if (error != noErr) throw Exception(error, "the correcting payment could not be written");
  const std::uint32_t sequence = trans.Selection()->CurrentSequenceNumber();

  SDetailList details;
  for (const auto& [account, tax] : taxes) {
    CDetail& line = AppendDetailLine(details.list, trans, account, 0);
    SetMoneyField(line, DetailFields::Debit, -tax);
    SetMoneyField(line, DetailFields::Credit, 0);
    SetMoneyField(line, DetailFields::Tax, 0);
    SetMoneyField(line, DetailFields::Gross, -tax);
    SetText(line, DetailFields::TaxCode, "*");
  }
  // The tax claimed, on the last account: its tax goes to the code's paid account.
  CDetail& claim = AppendDetailLine(details.list, trans, taxes.rbegin()->first, 0);
  SetMoneyField(claim, DetailFields::Tax, total);
  SetMoneyField(claim, DetailFields::Gross, total);
  SetText(claim, DetailFields::TaxCode, "Q");
  SetText(claim, DetailFields::Description, kCorrection);
  TransAddSystemLines(trans, details.list, nullptr, 0);
  if (!WriteDetailLines(details.list, std::int32_t(sequence)))
    throw Exception(0, "the lines of the correcting payment could not be written");

  OwnedRecord one = NewRecordOnSelection(kTransactionTable);
  if (one->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                               std::intptr_t(sequence)) != noErr)
    return false;
  return PostSelectedTransactions(*one->Selection(), kPostSilently, -1);
}

std::string ShortPeriodName(const CPeriods& periods, std::int16_t period) {
  if (period <= 0) return "-";
  Str255 name = {0};
  return PStrToString(periods.GetPeriodName(period, name));
}

}  // namespace

bool CDiagnostic::QSTRepairApplies() {
  Owned<CTaxTab> table(new CTaxTab);
  table->Load();
  const Str255 q = {1, 'Q'};
  CTaxRate* rate = table->FindRate(q);
  return rate && std::int16_t(RawField16(*rate, TaxRateFields::Type)) == kSalesTaxType;
}

bool CDiagnostic::FixQSTCode(MDiagnosticFeedback& feedback) {
  if (HasUnpostedPurchases()) {
    DoAlert("Please post or remove unposted transactions",
            "QST repair can not proceed while there are unposted transactions", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return false;
  }
  const CPeriods* periods = CPeriods::Installed();
  Owned<CTaxTab> table(new CTaxTab);
  table->Load();
  const Str255 q = {1, 'Q'};
  CTaxRate* rate = table->FindRate(q);
  if (!periods || !rate || std::int16_t(RawField16(*rate, TaxRateFields::Type)) != kSalesTaxType) {
    feedback.Log("Tax code Q is not a Sales Tax type code; nothing to repair");
    return false;
  }
  // The corrections are payments through the default bank account: checked before the
  // code changes, so that a refusal leaves the document as it was.
  const std::string bank = DefaultBankAccountFor(kTransCP);
  if (bank.empty()) {
    feedback.Log("No bank account to post the corrections through; nothing changed");
    return false;
  }
  SetField16(*rate, TaxRateFields::Type, std::uint16_t(kGSTType));
  table->SetChanged();
  table->Save();
  // Postings from here on find the code as it now is.
  if (CTaxTab* shared = dynamic_cast<CTaxTab*>(&DocumentTaxTable())) shared->Load();
  feedback.Log("Q code changed from Sales Tax type to G.S.T. type");

  auto expensed = ExpensedTaxByPeriod();
  for (const std::int16_t p : KeptLedgerPeriods(*periods)) {
    const std::map<std::string, double>& taxes = expensed[p];
    double sum = 0, total = 0;
    for (const auto& [account, tax] : taxes) {
      sum += std::fabs(tax);
      total += tax;
    }
    if (sum > -kTolerance && sum < kTolerance) continue;
    const std::int16_t into = PostingPeriodFor(*periods, p);
    if (!PostCorrection(taxes, into, total, bank)) {
      feedback.Log(FormatLine("The correction of %s could not be posted", ShortPeriodName(*periods, p).c_str()));
      continue;
    }
    feedback.Log(FormatLine("Corrected %s by %.2f, posted into %s", ShortPeriodName(*periods, p).c_str(), total,
                            ShortPeriodName(*periods, into).c_str()));
  }
  AddRepairLogRecord("Fix Q code");
  return true;
}
