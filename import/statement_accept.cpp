#include "import/statement_accept.h"

#include <cmath>

#include "accounting/allocation_records.h"
#include "accounting/bank_reconciliation.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "accounting/system_lines.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"

namespace {

constexpr DbTransactionKind kTransAcceptStatement = 6;
constexpr double kAmountTolerance = 0.0001;
constexpr std::size_t kContraBytes = 7;
constexpr std::size_t kTaxCodeBytes = 5;
constexpr char kUncodedFlag[] = "?";

// The account record of a code (the part before "-"), loaded; null when there is none.
OwnedRecord FindAccount(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  const std::string plain = code.substr(0, code.find('-'));
  if (!IsExactCode(plain) || SearchText(*account->Selection(), kSearchNew, AccountFields::Code, plain) != 1 ||
      !account->LoadAt(0)) {
    return nullptr;
  }
  return account;
}

bool HasSystem(CRecord& account, const char* code) {
  const std::uint16_t wanted = TwoCharCode(code[0], code[1]);
  return RawField16(account, AccountFields::System) == wanted || RawField16(account, AccountFields::Type) == wanted;
}

// The one line of an existing transaction with the statement line's reference and amount
// on the bank account; 0 when the statement line repeats none.
std::int32_t RepeatedBankLine(const StatementLine& line, const std::string& bank) {
  if (line.reference.empty() || !IsExactCode(line.reference)) return 0;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  if (SearchText(*trans->Selection(), kSearchNew, TransactionFields::OurRef, line.reference) != 1 || !trans->LoadAt(0) ||
      std::fabs(trans->GetNumber(TransactionFields::Gross) - line.amount) >= kAmountTolerance) {
    return 0;
  }
  const std::int32_t parent = std::int32_t(trans->Selection()->CurrentSequenceNumber());
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  CSelection* lines = detail->Selection();
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent)) != noErr) return 0;
  std::int32_t found = 0, count = 0;
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!detail->LoadAt(i)) continue;
    if (TextOf(*detail, DetailFields::Account).rfind(bank + "-", 0) == 0) {
      ++count;
      found = std::int32_t(lines->CurrentSequenceNumber());
    }
  }
  return count == 1 ? found : 0;
}

// Marks the existing bank line for the next reconciliation when it is still open.
bool MarkForReconciliation(std::int32_t sequence) {
  OwnedRecord line = FindBySequence(kDetailTable, sequence);
  if (!line || RawValue<std::int32_t>(*line, DetailFields::Statement) != 0) return false;
  line->ReadWithLock();
  SetField32(*line, DetailFields::Statement, std::uint32_t(kStatementMarkedForLater));
  const bool written = line->Write() == noErr;
  line->Selection()->UnlockCurrentRecord();
  return written;
}

// Why a line cannot be coded to the account; "" when it can.
std::string AccountRefusal(const std::string& code, const std::string& bank) {
  OwnedRecord account = FindAccount(code);
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  const std::string ledgerCode = code.find('-') == std::string::npos ? code + "-" : code;
  if (!account || SearchText(*ledger->Selection(), kSearchNew, LedgerFields::Concat, ledgerCode) == 0) return "Bad account.";
  if (HasSystem(*account, "AR") || HasSystem(*account, "AP")) return "Control account not allowed.";
  if (HasSystem(*account, "BK")) {
    if (!TextOf(*account, AccountFields::Currency).empty()) {
      return "Can't use statement import to effect foreign currency transfer. Use Transfer Funds command";
    }
    if (TextOf(*account, AccountFields::Code) == bank) {
      return "Can't code a transaction to the same bank account the statement is for!";
    }
  }
  return "";
}

// Writes the line as an unposted receipt or payment coded to the account.
void CreateTransaction(const StatementLine& line, const std::string& account, const std::string& bank,
                       const std::string& currency, bool reconcile) {
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  auto& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  const bool receipt = line.type == "CR";
  SetTextField(trans, TransactionFields::Type, receipt ? "CR" : "CP");
  trans.WGross(line.amount);
  trans.SetTextFromString(TransactionFields::Description, line.description, 255);
  trans.SetTextFromString(TransactionFields::ToFrom, line.toFrom, 255);
  SetField32(trans, TransactionFields::TransDate, line.date);
  const CPeriods* periods = CPeriods::Installed();
  SetField16(trans, TransactionFields::Period, std::uint16_t(periods ? periods->DateToPeriodExtended(line.date) : 0));
  SetTextField(trans, TransactionFields::OurRef, line.reference);
  SetTextField(trans, TransactionFields::Contra, CutUTF8(bank, kContraBytes));
  SetTextField(trans, TransactionFields::Currency, currency);
  SetField32(trans, TransactionFields::Flags, kTransactionFromStatement);
  SetTextField(trans, TransactionFields::Flag, kUncodedFlag);

  SDetailList details;
  CDetail& detail = AppendDetailLine(details.list, trans, account, 0);
  OwnedRecord accountRecord = FindAccount(account);
  const std::string taxCode = CutUTF8(accountRecord ? TextOf(*accountRecord, AccountFields::TaxCode) : "", kTaxCodeBytes);
  const double tax = line.amount - line.amount / (1 + TaxCodeRate(taxCode, line.date));
  SetTextField(detail, DetailFields::TaxCode, taxCode);
  SetMoneyField(detail, DetailFields::Gross, line.amount);
  SetMoneyField(detail, DetailFields::Tax, tax);
  SetMoneyField(detail, receipt ? DetailFields::Credit : DetailFields::Debit, line.amount - tax);
  SetMoneyField(trans, TransactionFields::TaxAmount, tax);
  TransAddSystemLines(trans, details.list, nullptr, reconcile ? kStatementMarkedForLater : 0);
  WriteTransactionWithLines(trans, details.list);
}

}  // namespace

StatementAcceptResult AcceptStatement(const std::vector<StatementLine>& lines, const StatementAcceptOptions& options) {
  StatementAcceptResult result;
  OwnedRecord bank = FindAccount(options.bankAccount);
  if (!bank || options.bankAccount.find('-') != std::string::npos) {
    result.failedLine = -1;
    result.message = "Bank account no longer exists!";
    return result;
  }
  const std::string currency = TextOf(*bank, AccountFields::Currency);
  StSessionTransaction transaction(kTransAcceptStatement);
  // The checks, line by line; a repeated transaction's bank line is marked as it is met.
  std::vector<bool> skipped(lines.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StatementLine& line = lines[i];
    if (options.autoReconcile) {
      if (const std::int32_t repeated = RepeatedBankLine(line, options.bankAccount)) {
        skipped[i] = true;
        ++result.matched;
        if (MarkForReconciliation(repeated)) ++result.marked;
        continue;
      }
    }
    const std::string refusal =
        AccountRefusal(line.type == "CR" ? options.incomeAccount : options.expenseAccount, options.bankAccount);
    if (!refusal.empty()) {
      result.failedLine = std::int32_t(i + 1);
      result.message = refusal;
      return result;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (skipped[i]) continue;
    const StatementLine& line = lines[i];
    CreateTransaction(line, line.type == "CR" ? options.incomeAccount : options.expenseAccount, options.bankAccount,
                      currency, options.autoReconcile);
    ++result.created;
    if (options.autoReconcile) ++result.marked;
  }
  return result;
}
