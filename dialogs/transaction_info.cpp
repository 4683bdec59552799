#include "dialogs/transaction_info.h"

#include <cstdio>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "dialogs/banking_support.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

constexpr std::size_t kTextMax = 255;
constexpr std::size_t kDashWithin = 8;
constexpr std::uint32_t kChangedAfterPosting = 0x4000;
constexpr std::int32_t kDateTimeStyle = -3;

struct SFlagLabel {
  std::uint32_t bit;
  const char* label;
};
constexpr SFlagLabel kFlagLabels[] = {
    {0x1, "Cancelled, "},        {0x2, "Cancellation, "},   {0x4, "Written Off, "},
    {0x8, "Reimbursement from Creditor, "}, {0x10, "Reimbursement to Debtor, "}, {0x40, "Writeoff Dummy, "},
    {0x80, "Contra Dummy, "},    {0x2000, "Job Invoice, "},
};

std::string DateText(std::int32_t style, Date1904 date) {
  Str255 text = {0};
  StartNumFormatter().FormatDate(style, date, text);
  return PStrToString(text);
}

// " (initials)" after a text, the ")" only while the text stays below 255 bytes.
std::string WithInitials(std::string text, const std::string& initials) {
  if (initials.empty()) return text;
  text += " (" + initials;
  if (text.size() < kTextMax) text += ")";
  return CutUTF8(text, kTextMax);
}

}  // namespace

std::string TransactionFlagLabels(std::uint32_t flags) {
  std::string text;
  for (const SFlagLabel& flag : kFlagLabels) {
    if (flags & flag.bit) text += flag.label;
  }
  if (text.size() >= 2) text.resize(text.size() - 2);
  return text;
}

std::string BankRecStatusText(std::uint32_t transactionSequence) {
  std::string text;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(transactionSequence)) != noErr)
    return text;
  for (std::int32_t i = 0; i < lines->Count() && text.size() < kTextMax; ++i) {
    if (!line->LoadAt(i) || !TextOf(*line, DetailFields::Dept).empty()) continue;
    const std::string account = TextOf(*line, DetailFields::Account);
    const std::size_t dash = account.find('-');
    const std::string code = dash != std::string::npos && dash < kDashWithin ? account.substr(0, dash) : std::string();
    BankAccountEntry bank;
    if (code.empty() || !FindBankAccount(code, bank)) continue;
    const std::int32_t statement = RawValue<std::int32_t>(*line, DetailFields::Statement);
    text += code;
    if (bank.flags & kAccountReceiptsHolding) {
      text += " holding account\r";
    } else if (bank.flags & kAccountNoReconcile) {
      text += " reconcile off\r";
    } else if (statement < 1) {
      text += " not reconciled\r";
    } else {
      OwnedRecord record = FindBySequence(kBankRecsTable, statement);
      char page[48];
      std::snprintf(page, sizeof page, " statement page %d\r",
                    record ? int(std::int16_t(RawField16(*record, BankRecsFields::Statement))) : 0);
      text += page;
    }
  }
  return CutUTF8(text, kTextMax);
}

CGetInfo::CGetInfo(std::uint32_t transactionSequence, bool modal) : mSequence(transactionSequence), mModal(modal) {
  headerShown = !modal;
  closeShown = modal;
  OwnedRecord record = FindBySequence(kTransactionTable, std::int32_t(transactionSequence));
  if (!record) return;
  found = true;
  CTransaction& trans = static_cast<CTransaction&>(*record);
  const std::string ref = TextOf(trans, TransactionFields::OurRef);
  if (!ref.empty()) ourRef = ref;
  description = trans.GetFieldString(TransactionFields::Description);
  sequence = std::to_string(transactionSequence);
  gross = MoneyText(trans.GetNumber(TransactionFields::Gross));
  entered = WithInitials(DateText(0, RawField32(trans, TransactionFields::EnterDate)),
                         TextOf(trans, TransactionFields::EnteredBy));
  modified = DateText(kDateTimeStyle, trans.Selection()->CurrentModifiedTime());
  const std::uint32_t flagBits = RawField32(trans, TransactionFields::Flags);
  if (trans.IsPosted()) {
    const Date1904 posted = RawField32(trans, TransactionFields::TimePosted);
    timePosted = posted == 0 ? "<not known - posted prior to v3>"
                             : WithInitials(DateText(kDateTimeStyle, posted), TextOf(trans, TransactionFields::PostedBy));
    changedAfterPosting = flagBits & kChangedAfterPosting ? "Yes" : "No";
  }
  const std::string type = TextOf(trans, TransactionFields::Type).substr(0, 2);
  const bool invoice = type == "CI" || type == "DI";
  const bool named = !TextOf(trans, TransactionFields::NameCode).empty();
  if (invoice) {
    const double paid = trans.GetNumber(TransactionFields::AmtPaid);
    amountPaid = MoneyText(paid);
    amountOwing = MoneyText(trans.GetNumber(TransactionFields::Gross) - paid);
    datePaid = DateText(0, RawField32(trans, TransactionFields::DatePaid));
    invoicePartShown = true;
    noStatementShown = true;
  } else {
    if (type == "CP" || type == "CR" || type == "JN") bankRec = BankRecStatusText(transactionSequence);
    if (bankRec.empty()) bankRec = "<no bank account involved>";
    noStatementShown = named && type != "JN";
  }
  aging = std::to_string(std::int16_t(RawField16(trans, TransactionFields::Aging)));
  security = std::to_string(std::int16_t(RawField16(trans, TransactionFields::SecurityLevel)));
  gstCycle = std::to_string(std::int16_t(RawField16(trans, TransactionFields::TaxCycle)));
  noStatement = (flagBits & kTransNotOnStatement) != 0;
  const std::string labels = TransactionFlagLabels(flagBits);
  if (!labels.empty()) flags = labels;
}

bool CGetInfo::NoStatementClicked(bool on) {
  if (mModal) {
    // The window it was opened from holds the transaction: it takes the state back.
    noStatement = on;
    return true;
  }
  OwnedRecord record = FindBySequence(kTransactionTable, std::int32_t(mSequence));
  if (!record) {
    TellAlert("Transaction no longer exists", "");
    return false;
  }
  if (!record->LoadWithLock()) {
    AlertLockedRecord("Transaction was locked",
                      "Could not set `Don't Show On Statement` because another user has the transaction locked.", 2);
    return false;
  }
  std::uint32_t flagBits = RawField32(*record, TransactionFields::Flags);
  flagBits = on ? flagBits | kTransNotOnStatement : flagBits & ~kTransNotOnStatement;
  SetField32(*record, TransactionFields::Flags, flagBits);
  record->Write();
  record->Selection()->UnlockCurrentRecord();
  noStatement = on;
  return true;
}
