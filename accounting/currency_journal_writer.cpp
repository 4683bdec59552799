/*
 * Creates journals record by record and hands them over for posting. The constructor stores the
 * header and keeps its sequence number and slot; each AddLine then stores a detail line tied to
 * the header by that sequence number. The slot serves later, to find the header again for a
 * rewrite or to add it to the selection that PostCurrencyJournals posts. Lines are also kept in
 * memory, so a reversal can be built without reading them back. Inserting a header or line that
 * cannot be written ends in BV_FAIL.
 */
#include "accounting/currency_journal_writer.h"

#include <cmath>

#include "accounting/currency.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table_internal.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/field_codec.h"

namespace {

using tax_table_detail::PutMoney;
using tax_table_detail::PutText;

constexpr std::int32_t kRateFormat = 9;
constexpr std::int32_t kMoneyFormat = 3;

}  // namespace

std::string RateText(double rate) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatNumber(kRateFormat, rate, text));
}

// The wording follows the two flags alone; the sign of amount is not consulted. The sentence is
// put together in full before LocaliseSpelling runs, so the whole text is localised at once.
std::string DifferenceText(bool realised, bool gain, ConstStr255Param code, double amount) {
  Str255 formatted;
  FormatCurrencyAmount(amount, code, formatted, kMoneyFormat);
  const std::string text = std::string(realised ? "Realised " : "Unrealised ") + (gain ? "gain on " : "loss on ") +
                           PStrToString(formatted);
  Str255 localised;
  StringToPStr(text, localised);
  LocaliseSpelling(localised);
  return PStrToString(localised);
}

// "1210-HO" and "1210" both give "1210-~~DEL", so all departments of an account share one delta
// ledger.
std::string DeltaLedgerCode(const std::string& account) {
  return account.substr(0, account.find('-')) + "-~~DEL";
}

CCurrencyJournalWriter::CCurrencyJournalWriter(Date1904 date, std::int16_t period, const std::string& description,
                                               bool marked)
    : mJournal(NewRecordOnSelection(kTransactionTable)), mDetail(NewRecordOnSelection(kDetailTable)), mPeriod(period) {
  std::string ref;
  AllocateReferenceNumber(RefCode("JN"), ref);
  if (ref.size() > kReferenceMax) ref.resize(kReferenceMax);
  // The mark replaces a character instead of adding one, so the reference keeps its length after
  // the cut above.
  if (marked && ref.size() >= 2) ref[1] = 'X';
  CTransaction& journal = static_cast<CTransaction&>(*mJournal);
  journal.Clear();
  const unsigned char type[] = {2, 'J', 'N'};
  journal.WType(type);
  PutText(journal, TransactionFields::OurRef, ref, int(kReferenceMax));
  journal.SetField(TransactionFields::TransDate, &date);
  journal.SetField(TransactionFields::Period, &period);
  journal.SetTextFromString(TransactionFields::Description, description, TransactionTextMax::Description);
  PutMoney(journal, TransactionFields::TaxAmount, 0);
  if (journal.Write() != noErr) BV_FAIL("journal not written");
  // Both values are taken right after the write, while the selection still stands on the new
  // header; lines and rewrites depend on them.
  mSequence = journal.Selection()->CurrentSequenceNumber();
  mSlot = std::int32_t(journal.Selection()->CurrentSlot());
}

void CCurrencyJournalWriter::AddLine(const std::string& account, double amount, const std::string& description) {
  // Remembered before the Sort number is worked out, so the first line gets Sort 1.
  mLines.push_back({account, amount, description});
  CDetail& line = static_cast<CDetail&>(*mDetail);
  // One detail object serves every line; clearing it stops a description from carrying over to a
  // line that has none.
  line.Clear();
  const std::int32_t parent = std::int32_t(mSequence);
  line.SetField(DetailFields::ParentSeq, &parent);
  const std::int16_t sort = std::int16_t(mLines.size());
  line.SetField(DetailFields::Sort, &sort);
  Str255 code;
  StringToPStr(account, code);
  line.SetAccountCode(code);
  PutText(line, DetailFields::TaxCode, "*", 5);
  PutMoney(line, DetailFields::Gross, std::fabs(amount));
  PutMoney(line, DetailFields::Tax, 0);
  // An amount of -50 gives Gross 50, Debit 0 and Credit 50; an amount of 0 leaves both sides 0.
  PutMoney(line, DetailFields::Debit, amount > 0 ? amount : 0);
  PutMoney(line, DetailFields::Credit, amount < 0 ? -amount : 0);
  line.SetField(DetailFields::Period, &mPeriod);
  const std::uint16_t type = TwoCharCode('J', 'N');
  line.SetField(DetailFields::TransactionType, &type);
  if (!description.empty()) line.SetTextFromString(DetailFields::Description, description, DetailTextMax::Description);
  if (line.Write() != noErr) BV_FAIL("journal line not written");
}

void CCurrencyJournalWriter::Rewrite(const std::function<void(CTransaction&)>& change) {
  CSelection* own = mJournal->Selection();
  // The header is found again by its slot and read under lock, so change works on the stored
  // fields. The lock is released only after the write.
  own->Search(kSearchNew, 0, kRelationEqual, std::intptr_t(mSlot));
  own->GoToFirst();
  mJournal->ReadWithLock();
  change(static_cast<CTransaction&>(*mJournal));
  mJournal->Write();
  own->UnlockCurrentRecord();
}

void CCurrencyJournalWriter::SetGross(double gross) {
  Rewrite([gross](CTransaction& journal) { journal.WGross(gross); });
}

void CCurrencyJournalWriter::AddTo(CSelection& journals) { journals.AddRecordBySlot(mSlot); }

void CCurrencyJournalWriter::CopyNegatedLinesTo(CCurrencyJournalWriter& other) const {
  // other must be a different writer: AddLine appends to its mLines, which would invalidate this
  // loop if both were the same object.
  for (const Line& line : mLines) other.AddLine(line.account, -line.amount, line.description);
}

void PostCurrencyJournals(CSelection& journals) {
  if (!PostSelectedTransactions(journals, kPostSilently, -1)) BV_FAIL("rate change failed");
}
