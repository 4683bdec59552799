/*
 * Decides whether a statement line is already in the books and marks it accordingly. Check selects
 * candidate transactions by reference or by date, tries the single-reference match first, then
 * compares the candidates field by field. OneBankLine supplies the bank line that ties a candidate
 * to the statement's account. Transactions matched so far are kept in the object, so one instance
 * must serve all lines of a statement.
 */
#include "import/statement_repeats.h"

#include <algorithm>
#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The one line of the transaction on the bank account: its SequenceNumber and Statement;
// sequence 0 when there is not exactly one.
struct SBankLine {
  std::int32_t sequence = 0;
  std::int32_t statement = 0;
};
SBankLine OneBankLine(std::int32_t parent, const std::string& bank) {
  SBankLine found;
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  CSelection& lines = *detail->Selection();
  if (lines.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent)) != noErr) return {};
  int count = 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    // The "-" ends the account code in the comparison: bank 1000 matches "1000-" with any
    // department after it, but not "10001-".
    if (!detail->LoadAt(i) || TextOf(*detail, DetailFields::Account).rfind(bank + "-", 0) != 0) continue;
    ++count;
    found.sequence = std::int32_t(lines.CurrentSequenceNumber());
    found.statement = RawValue<std::int32_t>(*detail, DetailFields::Statement);
  }
  // With several matches, found holds the last one loaded, so it is dropped rather than returned.
  return count == 1 ? found : SBankLine();
}

bool SameTexts(CRecord& trans, const CQIFLine& line) {
  // MakeStatementLine cut the line's texts to this length, so the stored texts are cut alike;
  // otherwise a longer text would never compare equal.
  const std::string toFrom = CutUTF8(TextOf(trans, TransactionFields::ToFrom), kStatementTextBytes);
  const std::string description = CutUTF8(trans.GetFieldString(TransactionFields::Description), kStatementTextBytes);
  return (toFrom == line.toFrom && description == line.description) ||
         (toFrom == line.description && description == line.toFrom);
}

}  // namespace

void CStatementRepeats::Check(CQIFLine& line, bool byBankLine) {
  const double gross = line.AbsoluteAmount();
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& found = *trans->Selection();
  const bool byReference = IsExactCode(line.reference);
  if (byReference) {
    SearchText(found, kSearchNew, TransactionFields::OurRef, line.reference);
  } else {
    found.Search(kSearchNew, TransactionFields::TransDate, kRelationEqual, std::intptr_t(line.date));
  }
  const auto taken = [this](std::int32_t sequence) {
    return std::find(mTaken.begin(), mTaken.end(), sequence) != mTaken.end();
  };
  std::int32_t repeat = 0;
  SBankLine bankLine;
  // The one transaction of that reference.
  if (byReference && found.Count() == 1 && trans->LoadAt(0) &&
      std::fabs(trans->GetNumber(TransactionFields::Gross) - gross) < kMoneyTolerance) {
    const std::int32_t sequence = std::int32_t(found.CurrentSequenceNumber());
    bankLine = OneBankLine(sequence, mBank);
    // A failure here is not final: repeat stays 0 and the same candidate goes through the stricter
    // loop below.
    if (!taken(sequence) && (!byBankLine || bankLine.sequence != 0)) repeat = sequence;
  }
  // Else the transaction this line would have made.
  for (std::int32_t i = 0; repeat == 0 && i < found.Count(); ++i) {
    if (!trans->LoadAt(i)) continue;
    const std::int32_t sequence = std::int32_t(found.CurrentSequenceNumber());
    // The search covered only the reference or only the date, so both are tested here for either
    // kind of selection.
    if (taken(sequence) || RawField32(*trans, TransactionFields::TransDate) != line.date ||
        std::fabs(trans->GetNumber(TransactionFields::Gross) - gross) >= kMoneyTolerance ||
        !SameCaseless(TextOf(*trans, TransactionFields::OurRef), line.reference) || !SameTexts(*trans, line)) {
      continue;
    }
    bankLine = OneBankLine(sequence, mBank);
    // Here a single bank line is required whatever byBankLine says.
    if (bankLine.sequence != 0) repeat = sequence;
  }
  if (repeat == 0) {
    line.reconcile = mAutoReconcile && (!byBankLine || !line.skip);
    return;
  }
  // Two identical statement lines need two transactions in the books: the second line finds the
  // first transaction taken and goes on to the next.
  mTaken.push_back(repeat);
  line.repeat = true;
  line.skip = true;
  line.reconcile = false;
  line.lineAmount = gross;
  line.payment.reset();
  line.nameCode.clear();
  // Statement 0 is a bank line still open. bankLine belongs to the repeat here, since each path
  // sets it just before choosing.
  if (byBankLine && mAutoReconcile && bankLine.statement == 0) {
    line.reconcile = true;
    line.matchedDetail = bankLine.sequence;
  }
}
