/*
 * Gathers the invoices and payments of a name or reference and lays them out as the rows of the
 * payments history. A Payments record ties the two sides together: its InvoiceID and CashTrans
 * each hold the SequenceNumber of a transaction, and both are followed here, in either direction.
 * The selection functions choose transactions by type, status, name or reference, some of them
 * limited by the access flags. The row functions then list each chosen transaction as a major row
 * followed by its allocations, or read such rows from report text. Rows that have no transaction
 * get their texts from the allocation instead.
 */
#include "books/enquiries/payments_history.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "documents/privileges.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// A report line's three fields, each after a tab of its own: two whole numbers and the
// date's text (up to 19 characters, blanks before it skipped, ending at a blank); false
// when the line does not give them.
bool ReadHistoryLine(const std::string& line, int& first, int& second, std::string& date) {
  const std::size_t tab = line.find('\t');
  // With no first tab there is no second either, so one test of next covers both.
  const std::size_t next = tab == std::string::npos ? tab : line.find('\t', tab + 1);
  if (next == std::string::npos) return false;
  // The number must fill its field completely: "-3" is accepted, while "12x", " 12", an empty
  // field or a value too large for int makes the line fail.
  const auto number = [&](std::size_t from, std::size_t to, int& out) {
    const auto [end, error] = std::from_chars(line.data() + from, line.data() + to, out);
    return error == std::errc() && end == line.data() + to && from < to;
  };
  if (!number(0, tab, first) || !number(tab + 1, next, second)) return false;
  const std::size_t start = line.find_first_not_of(" \t\v\f", next + 1);
  if (start == std::string::npos) return false;
  // When no blank follows, find_first_of gives npos and the difference is huge, so the limit of 19
  // also takes the text to the end of the line.
  date = line.substr(start, std::min<std::size_t>(line.find_first_of(" \t\v\f", start) - start, 19));
  return true;
}

// Date format of the history report's dates.
constexpr std::int32_t kReportDateFormat = -8;
// Key 3 of the Transaction table: TransDate.
constexpr std::int16_t kTransDateKey = 3;
// A line of the report text holds at most this many characters.
constexpr std::size_t kReportLineMax = 79;

// The slot of the transaction whose SequenceNumber is sequence; -2 when there is none.
std::int32_t SlotOfTransaction(CSelection& finder, std::int32_t sequence) {
  // Each call replaces what the finder held. After a match the finder still holds the found
  // transaction, and PaymentMajorRows relies on that to load it.
  if (finder.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr ||
      finder.Count() == 0)
    return -2;
  finder.GoToFirst();
  return std::int32_t(finder.CurrentSlot());
}

// The Payments records whose field equals value.
Owned<CSelection> AllocationsBy(std::int16_t field, std::int32_t value) {
  Owned<CSelection> allocations(NewSelection(kPaymentsTable));
  // A failed search leaves an empty selection, so callers can loop over the result without
  // checking for an error.
  if (allocations->Search(kSearchNew, field, kRelationEqual, std::intptr_t(value)) != noErr) allocations->Clear();
  return allocations;
}

// A text search of the selection's table; a text holding "@" is a pattern.
OSErr SearchText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text) {
  // The search receives only a pointer to the converted text, so value must stay alive until
  // Search returns.
  const auto value = StoredTextValue(selection.TableNumber(), field, text);
  const bool pattern = text.find('@') != std::string::npos;
  // The pattern flag is added to the conjunction, so a pattern can start, widen, narrow or reduce
  // a selection just as a plain text can.
  return selection.Search(pattern ? std::int16_t(conjunction | kSearchPatternFlag) : conjunction, field, kRelationEqual,
                          std::intptr_t(value.data()));
}

// The transactions whose Type matches any of the patterns, posted.
Owned<CSelection> PostedOfTypes(std::initializer_list<const char*> types) {
  Owned<CSelection> found(NewSelection(kTransactionTable));
  std::int16_t conjunction = kSearchNew;
  // The first type starts the selection and the others widen it. The status is narrowed only after
  // the loop; done earlier, it would not apply to the types added later.
  for (const char* type : types) {
    SearchText(*found, conjunction, TransactionFields::Type, type);
    conjunction = kSearchAdd;
  }
  SearchText(*found, kSearchNarrow, TransactionFields::Status, "P@");
  return found;
}

// The text of a name code as the searches take it: "." at the end matches every code
// beginning with it.
std::string NamePattern(const std::string& code) { return IsNamePrefix(code) ? code + "@" : code; }

// Adds the transaction with the sequence number to the selection once.
void AddTransaction(CSelection& to, CSelection& finder, std::int32_t sequence) {
  const std::int32_t slot = SlotOfTransaction(finder, sequence);
  // A sequence number without a transaction gives -2 and is passed over. The IsSelected test
  // matters because one payment can settle several invoices and would otherwise be added once for
  // each.
  if (slot >= 0 && !to.IsSelected(slot)) to.AddRecordBySlot(slot);
}

// For each transaction of the selection, each Payments record whose field names it adds
// the transaction the record's other field names.
Owned<CSelection> Partners(CSelection& transactions, std::int16_t by, std::int16_t partner) {
  // Two selections are needed: partners collects the result, while finder is overwritten by every
  // lookup.
  Owned<CSelection> partners(NewSelection(kTransactionTable));
  Owned<CSelection> finder(NewSelection(kTransactionTable));
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(&transactions);
  for (std::int32_t i = 0; i < transactions.Count(); ++i) {
    if (!transaction->LoadAt(i)) continue;
    Owned<CSelection> allocations =
        AllocationsBy(by, std::int32_t(RawField32(*transaction, TransactionFields::SequenceNumber)));
    Owned<CRecord> allocation(NewRecordForTable(kPaymentsTable));
    allocation->AttachSelection(allocations.get());
    for (std::int32_t a = 0; a < allocations->Count(); ++a) {
      if (!allocation->LoadAt(a)) continue;
      const auto sequence = std::int32_t(RawField32(*allocation, partner));
      // Zero and negative numbers name no transaction. Such allocations add no partner here,
      // though the row functions still list them.
      if (sequence > 0) AddTransaction(*partners, *finder, sequence);
    }
  }
  return partners;
}

}  // namespace

// The two privileges are asked separately, so a user may hold both, one or neither, and the
// functions taking the result handle all four cases.
HistoryAccess CurrentHistoryAccess() {
  HistoryAccess access;
  access.creditors = CheckPrivilege(kCreditorHistoryPrivilege, true);
  access.debtors = CheckPrivilege(kDebtorHistoryPrivilege, true);
  return access;
}

// Without the privilege "xx" takes the place of the type code, and a search built on it by
// InvoicesOfName asks for "xxI" instead of "DII" or "CII".
std::string HistoryTypeCode(bool debtor, const HistoryAccess& access) {
  if (debtor) return access.debtors ? "DI" : "xx";
  return access.creditors ? "CI" : "xx";
}

// Starts from every posted CP and CR type and takes away the two that belong to each side the user
// may not see: CPC and CRC for creditors, CRD and CPD for debtors. Other types beginning with CP
// or CR stay whatever the access.
Owned<CSelection> PostedHistoryPayments(const HistoryAccess& access) {
  Owned<CSelection> payments = PostedOfTypes({"CP@", "CR@"});
  if (!access.creditors)
    for (const char* type : {"CPC", "CRC"}) SearchText(*payments, kSearchRemove, TransactionFields::Type, type);
  if (!access.debtors)
    for (const char* type : {"CRD", "CPD"}) SearchText(*payments, kSearchRemove, TransactionFields::Type, type);
  return payments;
}

Owned<CSelection> PostedHistoryInvoices(const HistoryAccess& access) {
  // With neither privilege the result is a new, empty selection, so callers still get an object
  // they can count and loop over.
  if (!access.debtors && !access.creditors) return Owned<CSelection>(NewSelection(kTransactionTable));
  if (!access.debtors) return PostedOfTypes({"CI@"});
  if (!access.creditors) return PostedOfTypes({"DI@"});
  return PostedOfTypes({"DI@", "CI@"});
}

bool IsNamePrefix(const std::string& code) { return !code.empty() && code.back() == '.'; }

// Changes the caller's selection in place. A code ending in "." is searched as a pattern with the
// dot kept, so "AB." becomes "AB.@" and finds "AB.1" but not "ABC".
void NarrowToName(CSelection& transactions, const std::string& code) {
  SearchText(transactions, kSearchNarrow, TransactionFields::NameCode, NamePattern(code));
  SearchText(transactions, kSearchNarrow, TransactionFields::Status, "P@");
}

// The status is not narrowed to "P@" as in NarrowToName, so the result is not limited to posted
// transactions. Types of a side without access are removed last, invoices and cash alike.
Owned<CSelection> AllOfName(const std::string& code, const HistoryAccess& access) {
  Owned<CSelection> all(NewSelection(kTransactionTable));
  if (SearchText(*all, kSearchNew, TransactionFields::NameCode, NamePattern(code)) != noErr) all->Clear();
  SearchText(*all, kSearchRemove, TransactionFields::Status, "");
  if (!access.creditors)
    for (const char* type : {"CI@", "CPC", "CRC"}) SearchText(*all, kSearchRemove, TransactionFields::Type, type);
  if (!access.debtors)
    for (const char* type : {"DI@", "CRD", "CPD"}) SearchText(*all, kSearchRemove, TransactionFields::Type, type);
  return all;
}

Owned<CSelection> InvoicesOfName(const std::string& code, const std::string& typeCode, bool incompleteOnly) {
  Owned<CSelection> invoices(NewSelection(kTransactionTable));
  // The letter after the type code separates invoices from credit notes: "DI" gives "DII" and,
  // unless only incomplete ones are wanted, "DIC". Both types must be in before NarrowToName runs,
  // because a type added afterwards would bring in other names.
  SearchText(*invoices, kSearchNew, TransactionFields::Type, typeCode + "I");
  if (!incompleteOnly) SearchText(*invoices, kSearchAdd, TransactionFields::Type, typeCode + "C");
  NarrowToName(*invoices, code);
  return invoices;
}

Owned<CSelection> InvoicesByReference(CSelection& savedInvoices, const std::string& reference) {
  // Narrowing works on a copy, so the saved list stays whole and can be searched again for another
  // reference. The caller owns the copy.
  Owned<CSelection> invoices(static_cast<CSelection*>(savedInvoices.Clone()));
  SearchText(*invoices, kSearchNarrow, TransactionFields::OurRef, reference);
  SearchText(*invoices, kSearchNarrow, TransactionFields::Status, "P@");
  return invoices;
}

Owned<CSelection> CashByReference(const std::string& reference) {
  // The four cash types are joined and limited to posted ones before the reference narrows them.
  // As in the other searches, a reference containing "@" is taken as a pattern.
  Owned<CSelection> cash = PostedOfTypes({"CPC", "CPD", "CRC", "CRD"});
  SearchText(*cash, kSearchNarrow, TransactionFields::OurRef, reference);
  return cash;
}

Owned<CSelection> PaymentsOfInvoices(CSelection& invoices) {
  // An invoice with SequenceNumber 12 leads to the Payments records with InvoiceID 12, and from
  // those to the transactions their CashTrans names. InvoicesOfPayments walks the same records the
  // other way.
  return Partners(invoices, PaymentsFields::InvoiceID, PaymentsFields::CashTrans);
}

Owned<CSelection> InvoicesOfPayments(CSelection& payments) {
  return Partners(payments, PaymentsFields::CashTrans, PaymentsFields::InvoiceID);
}

// Takes the first transaction in the selection's present order, so when several names are mixed
// the answer depends on how it was sorted. The result is empty when there is nothing to load.
std::string FirstNameCode(CSelection& transactions) {
  if (transactions.Count() == 0) return {};
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(&transactions);
  return transaction->LoadAt(0) ? transaction->GetFieldString(TransactionFields::NameCode) : std::string();
}

// A name is tried first, and a code that is both a name and a reference is treated as the name,
// with referenceType left unset. Only when no name matches is the code looked up as a reference.
HistoryLookup LookUpHistoryCode(const std::string& code) {
  HistoryLookup lookup;
  if (code.empty()) return lookup;
  Owned<CSelection> names(NewSelection(kNameTable));
  Owned<CRecord> name(NewRecordForTable(kNameTable));
  name->AttachSelection(names.get());
  if (SearchText(*names, kSearchNew, NameFields::Code, code) == noErr && names->Count() > 0 && name->LoadAt(0)) {
    lookup.name = true;
    lookup.customer = RawValue<std::int16_t>(*name, NameFields::CustomerType) == 2;
    lookup.supplier = RawValue<std::int16_t>(*name, NameFields::SupplierType) == 2;
    // Looks for posted DI transactions under the code as typed, so the caller can tell a name that
    // has been invoiced from one that only exists.
    Owned<CSelection> sales = PostedOfTypes({"DI@"});
    SearchText(*sales, kSearchNarrow, TransactionFields::NameCode, code);
    lookup.postedDebtorInvoice = sales->Count() > 0;
    return lookup;
  }
  lookup.referenceType = ReferenceTypeOf(code);
  return lookup;
}

std::string ReferenceTypeOf(const std::string& reference) {
  Owned<CSelection> referenced(NewSelection(kTransactionTable));
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(referenced.get());
  // The tests run from left to right: an empty reference is never searched, and the record is
  // loaded only once a match is known. The type is that of the first match, whatever its status.
  if (reference.empty() || SearchText(*referenced, kSearchNew, TransactionFields::OurRef, reference) != noErr ||
      referenced->Count() == 0 || !transaction->LoadAt(0))
    return {};
  return transaction->GetFieldString(TransactionFields::Type);
}

std::string NameOfCode(const std::string& code) {
  Owned<CSelection> names(NewSelection(kNameTable));
  Owned<CRecord> name(NewRecordForTable(kNameTable));
  name->AttachSelection(names.get());
  // An empty code, a failed search, no match and a record that cannot be loaded all give the same
  // empty answer.
  if (code.empty() || SearchText(*names, kSearchNew, NameFields::Code, code) != noErr || names->Count() == 0 ||
      !name->LoadAt(0))
    return {};
  return name->GetFieldString(NameFields::Name);
}

void HistoryRows::Add(std::int32_t allocationSlot, std::int32_t transactionSlot, Date1904 date) {
  HistoryRow row;
  row.allocationSlot = allocationSlot;
  // The -2 of SlotOfTransaction becomes the missing flag and is stored as -1. Add(7, -2) and
  // Add(7, -1) thus both end with transactionSlot -1, and only the flag tells a lost transaction
  // from an allocation that never had one.
  row.missing = transactionSlot == -2;
  row.transactionSlot = row.missing ? -1 : transactionSlot;
  row.date = date;
  mRows.push_back(row);
}

void InvoiceMajorRows(CSelection& invoices, HistoryRows& rows) {
  // Sorts the caller's own selection, newest first, and it stays in that order afterwards.
  invoices.SortByKey(kTransDateKey, kDirectionDescending);
  Owned<CRecord> invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(&invoices);
  Owned<CSelection> finder(NewSelection(kTransactionTable));
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!invoice->LoadAt(i)) continue;
    // An allocation slot of -1 marks a major row; the allocation rows added after it belong to it
    // until the next major row.
    rows.Add(-1, std::int32_t(invoices.CurrentSlot()));
    Owned<CSelection> allocations =
        AllocationsBy(PaymentsFields::InvoiceID, std::int32_t(RawField32(*invoice, TransactionFields::SequenceNumber)));
    Owned<CRecord> allocation(NewRecordForTable(kPaymentsTable));
    allocation->AttachSelection(allocations.get());
    for (std::int32_t a = 0; a < allocations->Count(); ++a) {
      if (!allocation->LoadAt(a)) continue;
      const auto cash = std::int32_t(RawField32(*allocation, PaymentsFields::CashTrans));
      // A negative CashTrans is not looked up, because it stands for a contra or writeoff and must
      // not be reported as missing. For example -5 gives slot -1, while 40 with no such
      // transaction gives -2 and sets the missing flag.
      rows.Add(std::int32_t(allocations->CurrentSlot()), cash < 0 ? -1 : SlotOfTransaction(*finder, cash));
    }
  }
}

void PaymentMajorRows(CSelection& payments, bool incompleteOnly, HistoryRows& rows) {
  payments.SortByKey(kTransDateKey, kDirectionDescending);
  Owned<CRecord> payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(&payments);
  Owned<CSelection> finder(NewSelection(kTransactionTable));
  Owned<CRecord> invoice(NewRecordForTable(kTransactionTable));
  // The record reads from the finder, so after each successful SlotOfTransaction, LoadAt(0) loads
  // the invoice just found. Using the finder for anything else in between would load the wrong
  // one.
  invoice->AttachSelection(finder.get());
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    if (!payment->LoadAt(i)) continue;
    rows.Add(-1, std::int32_t(payments.CurrentSlot()));
    Owned<CSelection> allocations =
        AllocationsBy(PaymentsFields::CashTrans, std::int32_t(RawField32(*payment, TransactionFields::SequenceNumber)));
    Owned<CRecord> allocation(NewRecordForTable(kPaymentsTable));
    allocation->AttachSelection(allocations.get());
    std::int32_t listed = 0;
    for (std::int32_t a = 0; a < allocations->Count(); ++a) {
      if (!allocation->LoadAt(a)) continue;
      const auto invoiceId = std::int32_t(RawField32(*allocation, PaymentsFields::InvoiceID));
      // An allocation without an invoice keeps -1, which is later shown as an overpayment.
      std::int32_t slot = -1;
      if (invoiceId > 0) {
        slot = SlotOfTransaction(*finder, invoiceId);
        if (slot >= 0 && incompleteOnly && invoice->LoadAt(0)) {
          const std::string type = invoice->GetFieldString(TransactionFields::Type);
          // When only incomplete items are wanted, allocations to credit notes (types ending in C,
          // such as "DIC") are left out. Those without an invoice, or whose invoice is missing,
          // are still listed.
          if (!type.empty() && type.back() == 'C') continue;
        }
      }
      rows.Add(std::int32_t(allocations->CurrentSlot()), slot);
      ++listed;
    }
    // Takes back the payment's own row when it has allocations but none was listed; nothing was
    // added after it, so it is the last row. With two allocations, both to credit notes, listed is
    // 0 and the payment goes. A payment with no allocations at all stays.
    if (allocations->Count() > 0 && listed == 0) rows.RemoveLast();
  }
}

void ReadHistoryReportText(const std::string& text, HistoryRows& rows) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
    if (at >= text.size()) break;
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    // Only the first 79 characters are read, but at moves to the real end of the line, so the
    // remainder is dropped and not taken for another line.
    const std::string line = text.substr(at, std::min(end - at, kReportLineMax));
    at = end;
    int first = 0, second = 0;
    std::string date;
    // The first line that cannot be read ends the whole reading; rows added before it stay.
    if (!ReadHistoryLine(line, first, second, date)) break;
    // A first number of -3 withdraws the row before it. The line must still have its other two
    // fields, or it would already have ended the reading above.
    if (first == -3) {
      rows.RemoveLast();
      continue;
    }
    Str255 dateText;
    StringToPStr(date, dateText);
    // The line gives the transaction slot first and the allocation slot second, the reverse of
    // Add's order. A line starting with -2 and 8 becomes allocation 8 with its transaction
    // missing.
    rows.Add(second, first, ParseDateByFormat(kReportDateFormat, dateText));
  }
}

HistoryRowTexts TextsOfRowWithoutTransaction(const HistoryRow& row) {
  HistoryRowTexts texts;
  texts.date = row.date;
  std::int32_t cash = 0;
  // Rows without an allocation keep cash at 0 and hasAmount unset, so an amount of zero can be
  // told from no amount at all.
  if (row.allocationSlot > 0) {
    Owned<CSelection> allocations(NewSelection(kPaymentsTable));
    Owned<CRecord> allocation(NewRecordForTable(kPaymentsTable));
    allocation->AttachSelection(allocations.get());
    // The record is reached by its slot through a selection holding nothing else, which is why the
    // count must be exactly 1 before loading.
    allocations->AddRecordBySlot(row.allocationSlot);
    if (allocations->Count() == 1 && allocation->LoadAt(0)) {
      cash = std::int32_t(RawField32(*allocation, PaymentsFields::CashTrans));
      texts.amount = allocation->GetNumber(PaymentsFields::Amount);
      texts.hasAmount = true;
      // A date already in the row takes precedence; the allocation's date only fills a gap.
      if (texts.date == 0) texts.date = RawField32(*allocation, PaymentsFields::Date);
    }
  }
  // The contra test comes before the missing flag, so an allocation with CashTrans -5 reads
  // "Contra/Writeoff" even in a row marked missing.
  if (cash < 0) {
    texts.type = "~";
    texts.description = "Contra/Writeoff";
  } else {
    texts.type = row.missing ? "??" : "++";
    texts.description = row.missing ? "Missing!" : "Overpayment";
  }
  return texts;
}

// Adds up the balances of every name that matches, so a code ending in "." gives one total for the
// whole group. Two names with 10 and 5 in D30Plus give d30 of 15 and names of 2. Unlike
// SearchText, only the final dot switches on pattern matching here; an "@" typed in the code does
// not.
NameAging AgingOfNames(const std::string& code) {
  NameAging aging;
  const bool prefix = !code.empty() && code.back() == '.';
  Owned<CSelection> names(NewSelection(kNameTable));
  const auto value = StoredTextValue(kNameTable, NameFields::Code, prefix ? code + "@" : code);
  const std::int16_t conjunction = prefix ? std::int16_t(kSearchNew | kSearchPatternFlag) : kSearchNew;
  if (code.empty() || names->Search(conjunction, NameFields::Code, kRelationEqual, std::intptr_t(value.data())) != noErr)
    return aging;
  Owned<CRecord> name(NewRecordForTable(kNameTable));
  name->AttachSelection(names.get());
  for (std::int32_t i = 0; i < names->Count(); ++i) {
    if (!name->LoadAt(i)) continue;
    // Counted after the load, so names tells how many records really went into the sums, and 0
    // means that nothing was found.
    ++aging.names;
    aging.d90 += name->GetNumber(NameFields::D90Plus);
    aging.d60 += name->GetNumber(NameFields::D60Plus);
    aging.d30 += name->GetNumber(NameFields::D30Plus);
    aging.current += name->GetNumber(NameFields::DCurrent);
    aging.creditor += name->GetNumber(NameFields::CCurrent);
  }
  return aging;
}
