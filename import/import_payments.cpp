/*
 * Turns each line of a text into one receipt or payment and allocates its money to invoices of the
 * name. While the columns are read, the transaction's own fields go to the record and the invoice
 * references and amounts gather in mInvoices; values to be worked out then fill gaps from what is
 * already there, so they need the type, name, date and gross first. ImportRecord has CheckRecord
 * match every gathered line to an invoice, and in pass 0 stops after the checks. Later it saves
 * the transaction and posts the allocation from within that save. mClaimed carries the amounts
 * promised to an invoice from line to line.
 */
#include "import/import_payments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/smart_distribute.h"
#include "books/transaction_save.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/import_names.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "storage/text_scanner.h"

namespace {

constexpr std::int16_t kMsgOverpay = 72;
constexpr std::int16_t kMsgReferenceNotUnique = 71;
constexpr std::int16_t kMsgNotPosted = 81;
constexpr std::int16_t kMsgPaymentsPositive = 78;
constexpr std::int16_t kMsgInvoiceLocked = 85;
// The two fields of kPaymentsTable that a map can fill here; entries for its other fields are
// ignored.
constexpr std::int16_t kInvoiceIDField = 4;
constexpr std::int16_t kAmountField = 8;
constexpr std::size_t kReferenceMax = 31;

// Sets the texts for the next numbered message, so it has to be called just before the ReportError
// that uses them.
void Param(const std::string& first, const std::string& second = {}) {
  Str255 a, b;
  StringToPStr(first, a);
  StringToPStr(second, b);
  ParamText(a, b, nullptr, nullptr);
}

// Negative for an invoice with a negative gross, which is why the overpayment test in CheckRecord
// looks at both signs.
double Outstanding(CRecord& invoice) {
  return invoice.GetNumber(TransactionFields::Gross) - invoice.GetNumber(TransactionFields::AmtPaid);
}

std::string CodeText(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// The posted, outstanding invoices of the side ("DII" or "CII") of the name, not held, in
// due-date then reference order.
std::vector<std::uint32_t> OutstandingInvoices(const char* type, const std::string& nameCode) {
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  CSelection* selection = invoice->Selection();
  Str255 key;
  StringToPStr(nameCode, key);
  // Sorting these pairs compares the due date first, then the reference, then the sequence number,
  // so the order is the same on every run even when dates and references are equal.
  std::vector<std::pair<std::pair<std::uint32_t, std::string>, std::uint32_t>> found;
  if (selection->Search(kSearchNew, TransactionFields::NameCode, kRelationEqual, std::intptr_t(key)) != noErr) return {};
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    // The name code is compared again after the search, so a record that was found but does not
    // hold exactly this code is passed over. What is still owed is not worked out here: type,
    // status and hold decide.
    if (!invoice->LoadAt(i) || TextOf(*invoice, TransactionFields::NameCode) != nameCode) continue;
    if (CodeText(*invoice, TransactionFields::Type) != type || CodeText(*invoice, TransactionFields::Status) != "P") continue;
    if (RawField16(*invoice, TransactionFields::Hold) != 0) continue;
    found.push_back({{RawField32(*invoice, TransactionFields::DueDate), TextOf(*invoice, TransactionFields::OurRef)},
                     selection->CurrentSequenceNumber()});
  }
  std::sort(found.begin(), found.end());
  std::vector<std::uint32_t> sequences;
  for (const auto& entry : found) sequences.push_back(entry.second);
  return sequences;
}

}  // namespace

// The records written are transactions, but the map belongs to the payments table, so the two
// tables differ.
CImportPayment::CImportPayment() : CImport(kTransactionTable) { mMapTable = kPaymentsTable; }

CImportPayment::~CImportPayment() { ReleaseAll(); }

// Grows the list as needed: asking for part 2 of an empty list makes three lines, two of them
// blank. The reference returned holds only until the list grows again.
CImportPayment::InvoiceLine& CImportPayment::Part(std::size_t n) {
  if (mInvoices.size() <= n) mInvoices.resize(n + 1);
  return mInvoices[n];
}

// Clears what the previous line gathered before the base class reads the next one; otherwise its
// invoices would be paid again. mClaimed is left alone because it must last across lines.
std::int32_t CImportPayment::ImportLine() {
  mInvoices.clear();
  mReferencesGiven = false;
  mAmountsGiven = false;
  return CImport::ImportLine();
}

void CImportPayment::SetInvoiceValue(std::int16_t field, std::size_t part, const std::string& text) {
  InvoiceLine& line = Part(part);
  if (field == kInvoiceIDField) {
    line.reference = CutUTF8(text, kReferenceMax);
    mReferencesGiven = true;
  } else if (field == kAmountField) {
    std::string number;
    // Takes out quotes, dollar signs, commas and spaces, then rounds to cents: "$1,234.567"
    // becomes 1234.57. Text that does not begin with a number after this counts as 0.
    for (const char c : text)
      if (c != '"' && c != '$' && c != ',' && c != ' ') number += c;
    line.amount = std::round(std::strtod(number.c_str(), nullptr) * 100) / 100;
    mAmountsGiven = true;
  }
}

void CImportPayment::MapColumn(std::int32_t column, const CMapEntry& entry) {
  if (entry.table != kPaymentsTable) {
    CImport::MapColumn(column, entry);
    return;
  }
  if (entry.line > 1 || (entry.field != kInvoiceIDField && entry.field != kAmountField)) return;
  const std::int16_t parts = mScanner->CountSubFields(column);
  for (std::int16_t k = 1; k <= parts; ++k) {
    Str255 text;
    mScanner->GetSubField(column, k, text, false);
    // An empty column on its own adds nothing and leaves mReferencesGiven false, so the amount can
    // still be distributed. An empty part among several is kept, so that the third reference stays
    // beside the third amount.
    if (text[0] > 0 || parts > 1) SetInvoiceValue(entry.field, std::size_t(k - 1), PStrToString(text));
  }
}

void CImportPayment::StashValue(const CMapEntry& entry, ConstStr255Param text) {
  if (entry.table != kPaymentsTable) {
    CImport::StashValue(entry, text);
    return;
  }
  // One value serves every invoice line gathered so far: with three references, a value of 50
  // gives each of them 50. With none gathered it starts the first line.
  const std::size_t lines = std::max<std::size_t>(mInvoices.size(), 1);
  for (std::size_t n = 0; n < lines; ++n) SetInvoiceValue(entry.field, n, PStrToString(text));
}

// Description and ToFrom pass through uncut. Type and Contra are put in capitals after the base
// class has fitted them, because the checks compare the type with capital letters.
void CImportPayment::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  if (table != kTransactionTable) return;
  if (field == TransactionFields::Description || field == TransactionFields::ToFrom) return;
  if (field == TransactionFields::NameCode) {
    FitCode(text, TransactionTextMax::NameCode);
    return;
  }
  CImport::FitToField(text, table, field);
  if (field == TransactionFields::Type || field == TransactionFields::Contra) PStrToUpper(text);
}

void CImportPayment::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  if (table == kPaymentsTable) {
    // Distributes only when the text named no invoices. DistributeAmount sets the flag itself, so
    // a second worked-out payments field does not distribute again.
    if (!mReferencesGiven) DistributeAmount();
    return;
  }
  if (table != kTransactionTable) return;
  const std::string type = CodeText(*mRecord, TransactionFields::Type).substr(0, 2);
  switch (field) {
    case TransactionFields::TransDate:
    case TransactionFields::EnterDate: {
      const Date1904 today = DateToday();
      mRecord->SetField(field, &today);
      break;
    }
    // The gross is the sum of the invoice amounts, so these must have been gathered by now;
    // without any it becomes 0.
    case TransactionFields::Gross: {
      double sum = 0;
      for (const InvoiceLine& line : mInvoices) sum += line.amount;
      static_cast<CTransaction&>(*mRecord).WGross(sum);
      break;
    }
    case TransactionFields::Contra:
      if (type == "CR" || type == "CP") {
        Str255 bank = {0};
        TransactionServices().DefaultBankAccount(type == "CP", bank);
        SetTextField(*mRecord, field, CutUTF8(PStrToString(bank), TransactionTextMax::Contra));
      }
      break;
    case TransactionFields::ToFrom:
      // An unknown name leaves the field as it is; CheckRecord is what reports it.
      if (Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, TextOf(*mRecord, TransactionFields::NameCode)))
        mRecord->SetTextFromString(field, TextOf(*name, NameFields::Name), 255);
      break;
    default:
      break;
  }
  NoteAssigned(field);
}

void CImportPayment::DistributeAmount() {
  const bool receipt = CodeText(*mRecord, TransactionFields::Type).substr(0, 2) == "CR";
  const std::vector<std::uint32_t> invoices =
      OutstandingInvoices(receipt ? "DII" : "CII", TextOf(*mRecord, TransactionFields::NameCode));
  // The invoices oldest due first, as the receipt windows list them; prompt-payment terms
  // are not offered to an import (its allocations take no discount).
  std::vector<DistributionRow> rows;
  // An invoice that cannot be loaded still gets a row, with nothing filled in, because the loop
  // after the distribution pairs rows with invoices by position.
  for (const std::uint32_t sequence : invoices) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, sequence);
    DistributionRow row;
    if (invoice) {
      row.gross = invoice->GetNumber(TransactionFields::Gross);
      row.amtPaid = invoice->GetNumber(TransactionFields::AmtPaid);
    }
    rows.push_back(row);
  }
  // When both options are set, strict top-down wins.
  const int method = (mMap.options & kMapStrictTopDown)    ? kDistributeTopDown
                     : (mMap.options & kMapIgnoreCredits) ? kDistributeIgnoreCredits
                                                          : kDistributeSmart;
  SmartDistribute(method, mRecord->GetNumber(TransactionFields::Gross), rows, 0,
                  RawField32(*mRecord, TransactionFields::TransDate));
  mInvoices.clear();
  // Rows that received less than the money tolerance are dropped. The others are named by @ and
  // the sequence number, for example @123, which stays exact even when two invoices share a
  // reference.
  for (std::size_t i = 0; i < invoices.size(); ++i)
    if (std::fabs(rows[i].payAmount) >= kMoneyTolerance)
      mInvoices.push_back({"@" + std::to_string(invoices[i]), std::round(rows[i].payAmount * 100) / 100});
  mReferencesGiven = true;
}

// Gives the sequence number of the one matching invoice, or 0 when there is none or more than one.
// Only the outstanding invoices of this name are searched, so a reference to another name's
// invoice gives 0.
std::uint32_t CImportPayment::FindInvoice(bool receipt, const std::string& nameCode, const std::string& reference) {
  // Only digits may follow the @, and at least one; anything else, such as @12A, is compared as an
  // ordinary reference.
  const bool bySequence = reference.size() > 1 && reference[0] == '@' &&
                          reference.find_first_not_of("0123456789", 1) == std::string::npos;
  const bool byOrderNumber = receipt || (mMap.options & kMapMatchOrderNumber) != 0;
  const bool byInvoiceNumber = !receipt && (mMap.options & kMapMatchInvoiceNumber) != 0;
  for (const std::int16_t field : {TransactionFields::OurRef, TransactionFields::TheirRef}) {
    if ((field == TransactionFields::OurRef && !byOrderNumber) || (field == TransactionFields::TheirRef && !byInvoiceNumber))
      continue;
    std::uint32_t found = 0;
    std::int32_t count = 0;
    for (const std::uint32_t sequence : OutstandingInvoices(receipt ? "DII" : "CII", nameCode)) {
      OwnedRecord invoice = FindBySequence(kTransactionTable, sequence);
      const bool matches = bySequence ? std::to_string(sequence) == reference.substr(1)
                                      : invoice && TextOf(*invoice, field) == reference;
      if (matches) {
        found = sequence;
        ++count;
      }
    }
    // Two invoices with the same OurRef are not a match, but the search may still go on to
    // TheirRef if the map allows it. A sequence number does not depend on the field, so a second
    // round would find nothing new.
    if (count == 1) return found;
    if (bySequence) return 0;
  }
  return 0;
}

// Goes through all the checks instead of stopping at the first fault, so a line can report
// several. The vector must come in empty: it gets one entry for each line of mInvoices, 0 where no
// invoice matched, and ImportRecord pairs the two by position.
std::int32_t CImportPayment::CheckRecord(bool receipt, std::vector<std::uint32_t>& invoices) {
  std::int32_t errors = 0;
  auto fail = [&](std::int16_t message, const std::string& first = {}, const std::string& second = {}) {
    Param(first, second);
    ReportError(mLine, message);
    ++errors;
  };
  const std::string contra = TextOf(*mRecord, TransactionFields::Contra);
  Owned<CRecord> bank = FindOneByCode(kAccountTable, AccountFields::Code, contra);
  if (!bank) fail(kMsgTrnContraMissing, contra);
  if (!bank || AccountSystem(*bank) != "BK") fail(kMsgTrnContraNotBank, contra);
  if (bank && !TextOf(*bank, AccountFields::Currency).empty())
    ReportError(mLine, 0, "Receipts and payments in a foreign currency are not imported."), ++errors;
  const std::string nameCode = TextOf(*mRecord, TransactionFields::NameCode);
  if (nameCode.empty()) {
    fail(kMsgNameCodeMissing);
  } else if (Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, nameCode); !name) {
    fail(kMsgTrnNameMissing, nameCode);
  } else if (RawField16(*name, receipt ? NameFields::CustomerType : NameFields::SupplierType) != 2) {
    fail(kMsgNameWrongType, nameCode);
  }
  const Date1904 date = RawField32(*mRecord, TransactionFields::TransDate);
  const CPeriods* periods = CPeriods::Installed();
  if (date == 0) {
    fail(kMsgTrnBadDate);
  } else if (periods && !periods->IsOpenPeriod(periods->DateToPeriod(date, true))) {
    fail(kMsgTrnPeriodNotOpen);
  }
  const double gross = mRecord->GetNumber(TransactionFields::Gross);
  if (gross < 0) fail(kMsgPaymentsPositive);
  double sum = 0;
  for (const InvoiceLine& line : mInvoices) sum += line.amount;
  // An allocation beyond the money would leave the bank short: refused for receipts too.
  if (std::fabs(sum - gross) >= kMoneyTolerance && (!receipt || sum > gross)) fail(kMsgTrnDetailsDontMatchGross);
  for (std::size_t i = 0; i < mInvoices.size(); ++i) {
    const InvoiceLine& line = mInvoices[i];
    const std::uint32_t sequence = FindInvoice(receipt, nameCode, line.reference);
    invoices.push_back(sequence);
    if (sequence == 0) {
      fail(kMsgReferenceNotUnique, line.reference, nameCode);
      continue;
    }
    // The lock comes before the invoice is read, so the balance tested below cannot be changed by
    // another user in between.
    if (!LockTransaction(sequence)) {
      fail(kMsgInvoiceLocked);
      continue;
    }
    OwnedRecord invoice = FindBySequence(kTransactionTable, sequence);
    // Counts what earlier lines have already claimed. In pass 0 nothing is posted yet, so without
    // this two lines of 60 against an invoice of 100 would each seem to fit; with it the second
    // finds 40 and is refused. For negative amounts the comparison is turned round.
    const double owed = Outstanding(*invoice) - mClaimed[sequence];
    if ((line.amount > 0 && owed < line.amount - kMoneyTolerance) || (line.amount < 0 && owed > line.amount + kMoneyTolerance))
      fail(kMsgOverpay);
    if (mPass == 0) mClaimed[sequence] += line.amount;
  }
  return errors;
}

std::int32_t CImportPayment::ImportRecord() {
  const std::string type = CodeText(*mRecord, TransactionFields::Type).substr(0, 2);
  if (type != "CR" && type != "CP") {
    Param(type);
    ReportError(mLine, type.empty() || type == "??" ? kMsgTrnNoType : kMsgTrnBadType);
    return 1;
  }
  const bool receipt = type == "CR";
  // Blank lines, such as those Part makes to fill gaps, go before the check. Removing them later
  // would break the pairing with the invoices vector.
  mInvoices.erase(std::remove_if(mInvoices.begin(), mInvoices.end(),
                                 [](const InvoiceLine& line) { return line.reference.empty() && line.amount == 0; }),
                  mInvoices.end());
  std::vector<std::uint32_t> invoices;
  std::int32_t errors = CheckRecord(receipt, invoices);
  const Date1904 date = RawField32(*mRecord, TransactionFields::TransDate);
  const CPeriods* periods = CPeriods::Installed();
  SAllocationRequest request;
  request.amount = mRecord->GetNumber(TransactionFields::Gross);
  request.nameCode = TextOf(*mRecord, TransactionFields::NameCode);
  request.date = date;
  for (std::size_t i = 0; i < invoices.size(); ++i)
    if (invoices[i] != 0) request.entries.push_back({std::int32_t(invoices[i]), mInvoices[i].amount, false, false});
  SAllocationOptions options;
  options.bankAccount = TextOf(*mRecord, TransactionFields::Contra);
  options.period = std::int16_t(periods ? periods->DateToPeriod(date, true) : 0);
  options.analysis = TextOf(*mRecord, TransactionFields::Analysis);
  // The posting's own check runs only on a line that passed the others, so it is given a matched
  // invoice for every entry.
  if (errors == 0) {
    const std::string refusal = CheckInvoicePaymentDetails(request, options, receipt);
    if (!refusal.empty()) {
      ReportError(mLine, 0, refusal);
      ++errors;
    }
  }
  if (mPass == 0 || errors > 0) return errors;
  auto& trans = static_cast<CTransaction&>(*mRecord);
  SetTextField(trans, TransactionFields::Type, receipt ? "CRD" : "CPC");
  SetField16(trans, TransactionFields::Period, std::uint16_t(options.period));
  trans.WGross(request.amount);
  // Saved without lines of its own: the allocation posting writes them.
  SDetailList noLines;
  std::string refusal;
  TransactionSave save;
  save.header = &trans;
  save.lines = &noLines.list;
  save.type = receipt ? kTransCR : kTransCP;
  save.sessionKind = 0;  // within the import's
  // The posting needs the sequence number of the transaction, which exists only once the record is
  // written. The lambda returns nothing, so a refusal comes out through the captured string; what
  // it captures are locals that outlive the save.
  save.afterWrite = [&](std::uint32_t written, CSubFile&) {
    refusal = CreateInvoicePaymentDetails(std::int32_t(written), request, options, receipt);
  };
  const TransactionSaveAnswer saved = SaveTransactionRecord(save);
  if (!saved.Saved()) {
    ReportError(mLine, 0, "The record could not be written (error " + std::to_string(saved.error) + ").");
    return 1;
  }
  const std::int32_t sequence = std::int32_t(saved.sequence);
  if (!refusal.empty()) {
    ReportError(mLine, 0, refusal);
    return 1;
  }
  // Reached only when both the save and the posting have succeeded, so a refused line is not
  // counted as created.
  ++mResult->created;
  mLastSequence = std::uint32_t(sequence);
  mResult->nextSequence = mLastSequence;
  return 0;
}
