// The ledger entries of a selection of detail lines as report lines: status, department or
// period name; type; date; reference; description; (tax amount and code;) debit and
// credit, sorted by the transactions' date, posting time and reference. The movements
// under a custom report's account lines and the body of the account movements report.
#include <cmath>
#include <cstdint>

#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "reports/report_device.h"

namespace {

// Going over this length only causes a log entry; the reference is not shortened for it.
constexpr std::size_t kLongReference = 34;
constexpr std::int32_t kTransactionDateStyle = 0;

// The reference printed for a transaction: ours, "ours [theirs]", or theirs alone.
std::string ReferenceText(CRecord& transaction) {
  const std::string ours = transaction.GetFieldString(TransactionFields::OurRef);
  const std::string theirs = transaction.GetFieldString(TransactionFields::TheirRef);
  if (theirs.empty()) return ours;
  if (ours.empty()) return theirs;
  return ours + " [" + theirs + "]";
}

}  // namespace

// Returns true only when the user cancelled; a finished list and a line that fails to load both
// give false. The caller must have opened the report and set a ruler whose columns match the
// chosen layout, and its selection comes back in the sorted order.
bool CReport::PrintTransactionList(CSelection& details, TransactionListColumn first, bool taxColumns,
                                   bool moveNegatives) {
  const std::int16_t sortFields[] = {std::int16_t(-TransactionFields::TransDate),
                                     std::int16_t(-TransactionFields::TimePosted),
                                     std::int16_t(-TransactionFields::OurRef)};
  const std::uint32_t ascending[] = {kDirectionAscending, kDirectionAscending, kDirectionAscending};
  // Has to come before the loop, which loads lines by their position in the selection.
  details.VSortByField(3, sortFields, ascending);
  Owned<CRecord> line(NewRecordForTable(kDetailTable));
  // The record moves through the caller's own selection, which is why details.CurrentSlot() below
  // names the line just loaded.
  line->AttachSelection(&details);
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  auto& detail = static_cast<CDetail&>(*line);
  auto& trans = static_cast<CTransaction&>(*transaction);
  const bool links = outputKind == 1 || outputKind == 11 || outputKind == 14;
  const CPeriods* periods = CPeriods::Installed();
  for (std::int32_t i = 0; i < details.Count(); ++i) {
    if (!line->LoadAt(i)) return false;
    const std::uint32_t slot = details.CurrentSlot();
    const std::uint32_t parent = RawField32(detail, DetailFields::ParentSeq);
    // A line without its one transaction is left out, and the lines after it still print.
    if (transaction->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                         std::intptr_t(parent)) != noErr ||
        transaction->Selection()->Count() != 1 || !transaction->LoadAt(0)) {
      LogMessage("[ERROR] movement line without its transaction (%u)", parent);
      continue;
    }
    const char status = trans.IsPosted() ? 'P' : 'U';
    // In these strings the first byte is the length, so lowering it to 2 keeps just the first two
    // characters of the type.
    Str255 type = {0};
    trans.GetTypeText(type);
    if (type[0] > 2) type[0] = 2;
    std::string reference = ReferenceText(trans);
    if (reference.size() > kLongReference) LogMessage("[ERROR] long ref = %s", reference.c_str());
    // Fresh for each line, so firstText stays empty rather than showing an earlier line's value
    // when neither branch below fills it.
    Str255 description = {0}, date = {0}, referenceText = {0}, firstText = {0};
    GetDetailDescription(trans, detail, description, false, true);
    StartNumFormatter().FormatDate(kTransactionDateStyle, RawField32(trans, TransactionFields::TransDate), date);
    StringToPStr(reference, referenceText);
    double debit = detail.GetNumber(DetailFields::Debit);
    double credit = detail.GetNumber(DetailFields::Credit);
    // A lone negative amount moves to the other side as a positive one: debit -50 with credit 0
    // becomes debit 0 with credit 50. A line with amounts on both sides is left alone, because
    // moving one would overwrite the other.
    if (moveNegatives && debit < 0 && credit == 0) {
      credit = -debit;
      debit = 0;
    } else if (moveNegatives && credit < 0 && debit == 0) {
      debit = -credit;
      credit = 0;
    }
    // For kPeriod without installed periods the name stays empty, but its column is still printed,
    // so the columns after it keep their places.
    if (first == TransactionListColumn::kDepartment) {
      detail.GetDepartment(firstText);
    } else if (first == TransactionListColumn::kPeriod && periods) {
      periods->GetPeriodName(std::int16_t(RawField16(detail, DetailFields::Period)), firstText);
    }
    // Ties the printed cells to this detail record. It is set again for each line, before that
    // line is printed.
    if (links) SetCellLinkSet(kDetailTable, {std::int32_t(slot)}, 0);
    const bool statusFirst = first == TransactionListColumn::kStatus;
    // The four layouts differ in the first cell, a status letter or a Pascal string, and in
    // whether tax and tax code come before debit and credit. All of them leave an empty column
    // between date and reference. Arguments must follow the format exactly in order and type: %c
    // takes the character, %#s a Pascal string and %$ a double.
    if (taxColumns) {
      Str255 taxCode = {0};
      StringToPStr(detail.GetFieldString(DetailFields::TaxCode), taxCode);
      const double tax = detail.GetNumber(DetailFields::Tax);
      if (statusFirst) {
        Printf("%c\t%#s\t%#s\t\t%#s\t%#s\t%$\t%#s\t%$\t%$\t\n", status, type, date, referenceText, description, tax,
               taxCode, debit, credit);
      } else {
        Printf("%#s\t%#s\t%#s\t\t%#s\t%#s\t%$\t%#s\t%$\t%$\t\n", firstText, type, date, referenceText, description, tax,
               taxCode, debit, credit);
      }
    } else if (statusFirst) {
      Printf("%c\t%#s\t%#s\t\t%#s\t%#s\t%$\t%$\t\n", status, type, date, referenceText, description, debit, credit);
    } else {
      Printf("%#s\t%#s\t%#s\t\t%#s\t%#s\t%$\t%$\t\n", firstText, type, date, referenceText, description, debit, credit);
    }
    // Looked at after the line has been printed; true tells the caller to stop its own loop as
    // well.
    if (errorCode == kReportCancelled) return true;
  }
  return false;
}
