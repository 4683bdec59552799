/*
 * Builds invoices that carry one account line each, writes them with their system lines and posts
 * them together, deleting what was written when a step throws Exception. The Create functions
 * first settle the figures: tax is taken out of a tax-inclusive amount, and a reference is
 * allocated before any record is written. WriteAndPost then runs a callback that fills a reused
 * transaction record, writes it, and after that writes the lines, which need the sequence number
 * the write gives. The list of those numbers is what ties writing, posting and clean-up together.
 */
#include "accounting/overpayment_notes.h"

#include <cmath>
#include <utility>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "accounting/tax_table.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

// text cut to at most limit bytes without splitting a UTF-8 sequence.
std::string Cut(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), limit));
}

// What a note's name gives it: the control account of its side and its tax code.
struct SNameFacts {
  std::string code, name, account, taxCode;
};

// An unknown name is no error here: the facts come back with only the code set, and
// CreateDebitCreditPair then takes its tax code from the suspense account.
SNameFacts ReadName(const std::string& type, const std::string& code) {
  SNameFacts facts{code, {}, {}, {}};
  Owned<CRecord> record = FindRecordByText(kNameTable, NameFields::Code, code);
  if (!record) return facts;
  facts.name = TextOf(*record, NameFields::Name);
  // Anything but "DI" takes the payables account, which works because both Create functions run
  // CheckType before they call this.
  facts.account = TextOf(*record, type == "DI" ? NameFields::RecAccount : NameFields::PayAccount);
  facts.taxCode = TextOf(*record, NameFields::TaxCode);
  return facts;
}

// The rate is a fraction, not a percentage, since callers divide by 1 + rate: a 15 percent code
// gives 0.15.
double RateOf(const std::string& taxCode, Date1904 date) {
  Str255 code = {0};
  CToPStr(taxCode.c_str(), code);
  return DocumentTaxTable().RateForCode(code, date);
}

// The fields every note has; Gross and TaxAmount signed as the note is.
struct SNote {
  std::string type;  // "DI" or "CI"
  SNameFacts name;
  std::string ourRef, description, currency;
  std::int16_t period = 0;
  Date1904 date = 0;
  double gross = 0, tax = 0;
};

// The same record serves both notes of a pair, so it is cleared first to keep values of the first
// note out of the second. Fields that belong to one kind of note, such as the order fields of a
// deposit, have to be set after this call.
void FillNote(CTransaction& trans, const SNote& note) {
  trans.Clear();
  SetTextField(trans, TransactionFields::Contra, Cut(note.name.account, TransactionTextMax::Contra));
  // The stored type is three letters long: "DI" becomes "DII" and "CI" becomes "CII".
  SetTextField(trans, TransactionFields::Type, note.type + "I");
  SetTextField(trans, TransactionFields::OurRef, Cut(note.ourRef, kReferenceMax));
  SetField32(trans, TransactionFields::TransDate, note.date);
  // Due on the day of writing, whatever date the note itself bears.
  SetField32(trans, TransactionFields::DueDate, DateToday());
  SetField16(trans, TransactionFields::Period, std::uint16_t(note.period));
  SetTextField(trans, TransactionFields::NameCode, note.name.code);
  Str255 toFrom = {0};
  CToPStr(note.name.name.c_str(), toFrom);
  trans.SetToFrom(toFrom);
  SetTextField(trans, TransactionFields::Description, note.description);
  trans.WGross(note.gross);
  SetMoneyField(trans, TransactionFields::TaxAmount, note.tax);
  SetTextField(trans, TransactionFields::Currency, note.currency);
}

// Completes the lines with their system lines and writes them under the transaction.
void WriteLines(CTransaction& trans, CSubFile& details, std::int32_t sequence) {
  // The system lines join the list in memory before anything is stored, so the note's own line
  // must already be in details and trans must be filled. The throw below makes WriteAndPost delete
  // the note already written.
  TransAddSystemLines(trans, details, nullptr, 0);
  if (!WriteDetailLines(details, sequence)) throw Exception("a note's detail line could not be written");
}

// Writes the note and returns its SequenceNumber.
std::int32_t WriteNote(CTransaction& trans) {
  if (trans.Write() != noErr) throw Exception("a note could not be written");
  // The number is read from the record's own selection after the write, so trans needs an attached
  // selection, as NewTransaction gives it.
  return std::int32_t(trans.Selection()->CurrentSequenceNumber());
}

Owned<CSelection> SelectionOf(std::int32_t sequence) {
  Owned<CSelection> one(NewSelection(kTransactionTable));
  one->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
  return one;
}

// A number that finds no record is passed over. Deleting a transaction takes its detail lines with
// it, which the tests check by counting the detail table afterwards.
void DeleteNotes(const std::vector<std::int32_t>& sequences) {
  for (std::int32_t sequence : sequences) {
    Owned<CSelection> one = SelectionOf(sequence);
    if (one->Count() > 0) one->DeleteSelection();
  }
}

// Writes each note through make (which returns its SequenceNumber), then posts them all;
// on any failure the notes written so far are deleted and Exception is thrown with failure.
template <typename Make>
std::vector<std::int32_t> WriteAndPost(std::size_t count, Make make, const char* failure) {
  std::vector<std::int32_t> written;
  try {
    // make appends the number to written itself, as soon as the transaction record is stored. A
    // failure in the lines that follow therefore still finds the note in the list and deletes it.
    for (std::size_t i = 0; i < count; ++i) make(i, written);
    Owned<CSelection> notes(NewSelection(kTransactionTable));
    notes->Clear();
    for (std::int32_t sequence : written) notes->UnionWith(SelectionOf(sequence).get());
    // The notes are posted as one selection, and a refusal is turned into an exception so that it
    // takes the same clean-up path as a failed write.
    if (!PostSelectedTransactions(*notes, kPostSilently, -1)) throw Exception(failure);
  } catch (const Exception& error) {
    DeleteNotes(written);
    throw Exception(std::string(failure) + ": " + error.what());
  }
  return written;
}

Owned<CRecord> NewTransaction() {
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(NewSelection(kTransactionTable));
  // Marks the attached selection as the record's own, as nothing else here keeps a pointer by
  // which to free it.
  record->ownsSelection = 1;
  return record;
}

// Called before a reference number is allocated, so a wrong type uses up no number.
void CheckType(const std::string& type) {
  if (type != "DI" && type != "CI") throw Exception("a note's type must be DI or CI, not \"" + type + "\"");
}

}  // namespace

std::string AccountTaxCode(const std::string& code) {
  // Without a dash find gives npos, the largest size_t, so min falls back to the length limit.
  // "2900-10" and "2900" both give "2900", while "-10" gives an empty account and returns before
  // the search.
  const std::string account = code.substr(0, std::min(code.find('-'), TransactionTextMax::Contra));
  if (account.empty()) return {};
  Owned<CRecord> record = FindRecordByText(kAccountTable, AccountFields::Code, account);
  return record ? TextOf(*record, AccountFields::TaxCode) : std::string();
}

// The reference returned is the line inside details, so a caller can set further fields on it
// before WriteLines stores the list.
CDetail& AddDetailLine(CSubFile& details, CTransaction& trans, const std::string& account, double debit,
                       double credit, double tax, double gross, const std::string& taxCode) {
  CDetail& line = AppendDetailLine(details, trans, account, 0);
  SetMoneyField(line, DetailFields::Debit, debit);
  SetMoneyField(line, DetailFields::Credit, credit);
  SetMoneyField(line, DetailFields::Tax, tax);
  SetMoneyField(line, DetailFields::Gross, gross);
  SetTextField(line, DetailFields::TaxCode, taxCode.substr(0, DetailTextMax::TaxCode));
  return line;
}

std::int32_t CreateDebitCreditPair(const std::string& type, const std::string& name, double amount,
                                   const std::string& description, std::int16_t period, Date1904 date,
                                   const std::string& currency) {
  CheckType(type);
  SNote note{type, ReadName(type, name), {}, description, currency, period, date, amount, 0};
  const std::string suspense = TaxDocumentSettings().ContraSuspenseAccount();
  // The name's own tax code comes first, and the suspense account's code fills in only when the
  // name has none.
  std::string taxCode = note.name.taxCode.empty() ? AccountTaxCode(suspense) : note.name.taxCode;
  // The amount includes tax: 115 at a rate of 0.15 is 115 - 115 / 1.15 = 15 tax, leaving 100 net.
  // A rate of 0 gives no tax.
  note.tax = amount - amount / (1 + RateOf(taxCode, date));
  std::string reference;
  AllocateReferenceNumber(RefCode(type == "DI" ? "DI" : "CI"), reference);
  note.ourRef = Cut(reference, kReferenceMax);

  Owned<CRecord> record = NewTransaction();
  CTransaction& trans = static_cast<CTransaction&>(*record);
  const std::vector<std::int32_t> written = WriteAndPost(
      2,
      [&](std::size_t i, std::vector<std::int32_t>& sequences) {
        const double sign = i == 0 ? 1 : -1;
        // The sign goes on a copy, so note keeps its unsigned-by-pass amounts for the next pass.
        SNote signed_note = note;
        signed_note.gross *= sign;
        signed_note.tax *= sign;
        if (i == 1) signed_note.ourRef += "-";
        FillNote(trans, signed_note);
        sequences.push_back(WriteNote(trans));
        const double net = signed_note.gross - signed_note.tax;
        SDetailList details;
        // The net stays on the same side in both notes and only its sign changes. For "DI" and 115
        // at 15 percent the lines credit 100 and then -100, so the pair cancels out on the
        // suspense account.
        AddDetailLine(details.list, trans, suspense, type == "CI" ? net : 0, type == "DI" ? net : 0,
                      signed_note.tax, signed_note.gross, taxCode);
        WriteLines(trans, details.list, sequences.back());
      },
      "The overpayment notes could not be posted");
  return written.front();
}

std::int32_t CreateDepositCredit(const std::string& type, const std::string& name, const std::string& item,
                                 double amount, const std::string& description, std::int16_t period, Date1904 date,
                                 const std::string& currency, std::int32_t orderSequence) {
  CheckType(type);
  SNote note{type, ReadName(type, name), {}, description, currency, period, date, amount, 0};
  std::string account;
  if (Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, item)) {
    account = TextOf(*product, type == "DI" ? ProductFields::SalesAcct : ProductFields::COGAcct);
  }
  // The tax code comes from the item's account alone; unlike in the pair, the name's tax code
  // plays no part. An unknown item leaves both the account and the tax code empty.
  const std::string taxCode = AccountTaxCode(account);
  note.tax = amount - amount / (1 + RateOf(taxCode, date));
  AllocateReferenceNumber(RefCode(type == "DI" ? "DI" : "CI"), note.ourRef);

  Owned<CRecord> record = NewTransaction();
  CTransaction& trans = static_cast<CTransaction&>(*record);
  const std::vector<std::int32_t> written = WriteAndPost(
      1,
      [&](std::size_t, std::vector<std::int32_t>& sequences) {
        FillNote(trans, note);
        // These fields go in after FillNote, which clears the record, and before WriteNote, which
        // stores it.
        SetField32(trans, TransactionFields::OriginatingOrderSeq, std::uint32_t(orderSequence));
        // The deposit has the opposite sign of the gross: an amount of -20 is stored as an
        // OrderDeposit of 20.
        SetMoneyField(trans, TransactionFields::OrderDeposit, -amount);
        SetDoubleField(trans, TransactionFields::ExchangeRate, 0);
        sequences.push_back(WriteNote(trans));
        const double net = amount - note.tax;
        SDetailList details;
        CDetail& line = AddDetailLine(details.list, trans, account, type == "CI" ? net : 0, type == "DI" ? net : 0,
                                      note.tax, amount, taxCode);
        SetTextField(line, DetailFields::StockCode, item);
        // The sign sits in the quantity and the cost stays positive, so quantity times cost gives
        // the signed net: -20 without tax is -1 at 20. An amount of 0 counts as quantity 1.
        SetDoubleField(line, DetailFields::StockQty, amount < 0 ? -1 : 1);
        SetDoubleField(line, DetailFields::CostPrice, std::fabs(net));
        WriteLines(trans, details.list, sequences.back());
      },
      "The deposit credit could not be posted");
  return written.front();
}
