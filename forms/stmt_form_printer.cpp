/*
 * Prints a statement for each name of a selection that AcceptRecord lets through, and fills its
 * transaction list. For such a list, CreateListContext builds the iteration that PrepareListSearch
 * searches, RefineListSearch filters and SortList orders, so the context has to exist first. Lists
 * of other kinds fall back to the base printer. The current name's record decides the code, the
 * head-office grouping and whether customer or supplier rules apply.
 */
#include "forms/stmt_form_printer.h"

#include <cmath>
#include <memory>
#include <utility>

#include "forms/form_fields.h"
#include "forms/list_item.h"
#include "forms/list_printing.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"

namespace {

// A mask of several bits: any one of them set in a transaction's flags is enough to leave it out.
constexpr std::uint32_t kStatementLeftOut = 0x8C0;
constexpr std::uint32_t kPaymentApplied = 0x10;
constexpr std::uint32_t kReceiptApplied = 0x8;
constexpr std::int16_t kCustomer = 2;
constexpr std::int16_t kSupplier = 2;

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  return PStrToString(record.ShortFieldText(field, text));
}

bool IsHeadOffice(const std::string& code) { return !code.empty() && code.back() == '.'; }

// Selects the names of a code: a head office's whole group ("CODE.@"), else the one name.
void SearchCode(CSelection& selection, std::int16_t table, std::int16_t field, const std::string& code,
                std::int16_t conjunction = kSearchNew) {
  const bool group = IsHeadOffice(code);
  // "HO." becomes the pattern "HO.@", which finds the office itself as well as HO.NORTH and
  // HO.SOUTH. The search receives only the address of this value, so it must stay alive until the
  // call returns.
  const auto value = StoredTextValue(table, field, group ? code + "@" : code);
  selection.Search(std::int16_t(conjunction | (group ? kSearchPatternFlag : 0)), field, kRelationEqual,
                   std::intptr_t(value.data()));
}

// A head office's aging field: the sum over the office and its branches.
class CNameField : public CField {
 public:
  using CField::CField;
  void GetValue(ScriptValue& value) override {
    const std::string code = Text(*mRecord, NameFields::Code);
    if (!IsHeadOffice(code)) return CField::GetValue(value);
    // The group is walked with a record of its own, so the name being printed stays loaded in
    // mRecord.
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    CSelection& group = *name->Selection();
    SearchCode(group, kNameTable, NameFields::Code, code);
    // The office's own amount is part of the sum: HO. with -5 and branches of 30 and 20 gives 45.
    double sum = 0;
    for (std::int32_t i = 0; i < group.Count(); ++i)
      if (name->LoadAt(i)) sum += name->GetNumber(mField);
    value.SetNumber(sum);
  }
  // Keeps the derived type, since a plain CField copy would show the office's own amount instead
  // of the group's.
  CObject* Clone() override { return new CNameField(mRecord, mField); }
};

// "AccRecMove": the receivables movement of the list's current transaction.
class CStmtField : public CField {
 public:
  explicit CStmtField(CRecord* transaction) : CField(transaction, -1) {}
  // Computed at each read from whichever transaction the record then holds, so one field serves
  // all rows of the list.
  void GetValue(ScriptValue& value) override {
    value.SetNumber(CSTMTFormPrinter::ReceivablesMovement(Text(*mRecord, TransactionFields::Type),
                                                          mRecord->GetNumber(TransactionFields::Gross)));
  }
  CObject* Clone() override { return new CStmtField(mRecord); }
};

// Looks through the whole chain of tables, so a caller's option can be found as well as the
// print's default. A missing name, a non-variable or a value that is not a number counts as off.
bool OptionOn(CNameTable* table, const char* name) {
  CIdentifier* found = CNameTable::Lookup(table, PStrConstant(name), kWholeChain);
  CVariable* variable = found ? found->AsVariable() : nullptr;
  if (!variable) return false;
  ScriptValue value;
  variable->GetValue(value);
  const bool on = value.kind == kValueNumber && value.payload.number != 0;
  value.Clear();
  return on;
}

}  // namespace

double CSTMTFormPrinter::ReceivablesMovement(const std::string& type, double gross) {
  // Covers both DII and DIC. A credit's gross is already negative, so -20 stays -20, while a CRD
  // of 30 becomes -30.
  if (type.rfind("DI", 0) == 0) return gross;
  if (type.rfind("CRD", 0) == 0) return -gross;
  if (type.rfind("CPD", 0) == 0) return gross;
  return 0;
}

std::string CSTMTFormPrinter::CurrentCode() { return mRecord ? Text(*mRecord, NameFields::Code) : ""; }

// A name that is both customer and supplier is not a pure supplier and follows the customer rules.
// Needs a bound record; callers check that or run with one loaded.
bool CSTMTFormPrinter::IsPureSupplier() {
  return RawValue<std::int16_t>(*mRecord, NameFields::SupplierType) == kSupplier &&
         RawValue<std::int16_t>(*mRecord, NameFields::CustomerType) == 0;
}

// The base binding comes first, because the steps after it work on the record table and mRecord.
// The options are defaults only: a value the caller has supplied wins.
void CSTMTFormPrinter::BindSelection(CSelection* selection) {
  CSelectionFormPrinter::BindSelection(selection);
  DefaultInRecordTable(NewIdentifier(PStrConstant("Omit_Zero"), kValueNumber, 0.0));
  DefaultInRecordTable(NewIdentifier(PStrConstant("Omit_Credit"), kValueNumber, 0.0));
  DefaultInRecordTable(NewIdentifier(PStrConstant("Stmt_Date"), kValueDate, std::int32_t(DateToday())));
  if (!mRecord) return;
  static const std::pair<const char*, std::int16_t> kTotals[] = {
      {"Name.D90Plus", NameFields::D90Plus},   {"Name.D60Plus", NameFields::D60Plus},
      {"Name.D30Plus", NameFields::D30Plus},   {"Name.DCurrent", NameFields::DCurrent},
      {"Name.CCurrent", NameFields::CCurrent}, {"Name.DBalance", NameFields::DBalance}};
  for (const auto& [name, field] : kTotals) InsertNamedField<CNameField>(mRecordTable, name, mRecord, field);
}

bool CSTMTFormPrinter::AcceptRecord() {
  const std::string code = CurrentCode();
  if (IsHeadOffice(code)) return true;
  // The first dot decides: HO.NORTH looks up "HO.", and A.B.C looks up "A.". A branch whose office
  // is missing or not a customer goes on to the omit tests like any other name.
  const std::size_t dot = code.find('.');
  if (!includeBranches && dot != std::string::npos) {
    OwnedRecord office = NewRecordOnSelection(kNameTable);
    const auto officeCode = StoredTextValue(kNameTable, NameFields::Code, code.substr(0, dot + 1));
    office->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(officeCode.data()));
    if (office->Selection()->Count() > 0 && office->LoadAt(0) &&
        RawValue<std::int16_t>(*office, NameFields::CustomerType) == kCustomer) {
      return false;  // its head office's statement covers it
    }
  }
  // This is the name's own balance, not a group total; head offices have already been accepted
  // above.
  const double balance = mRecord->GetNumber(IsPureSupplier() ? NameFields::CCurrent : NameFields::DBalance);
  // The comparison is exact, so -0.01 is not a zero balance and only Omit_Credit leaves it out.
  if (OptionOn(mRecordTable, "Omit_Zero") && balance == 0) return false;
  if (OptionOn(mRecordTable, "Omit_Credit") && balance < 0) return false;
  return true;
}

bool CSTMTFormPrinter::IsStatementList(const CListItem& list) const {
  return !list.calculatedRows && !list.tableRecords && mRecord;
}

bool CSTMTFormPrinter::CreateListContext(CNameTable* parent, CListItem& list) {
  // The base gets the first chance; only a list it does not handle, and which keeps the kind's own
  // records, gets the transaction table.
  if (CFormPrinter::CreateListContext(parent, list)) return true;
  if (!IsStatementList(list)) return false;
  std::unique_ptr<CListIteration> iteration = NewTableIteration(kTransactionTable, parent);
  if (!iteration) return false;
  // Both spellings read the iteration's record. Moving the iteration into the list below transfers
  // ownership without moving the record, so the fields' pointers stay valid.
  for (const char* name : {"Transaction.AccRecMove", "AccRecMove"})
    InsertNamedField<CStmtField>(iteration->names, name, iteration->record.get());
  list.iteration = std::move(iteration);
  return true;
}

bool CSTMTFormPrinter::PrepareListSearch(CListItem& list) {
  if (!IsStatementList(list) || !list.iteration) return CFormPrinter::PrepareListSearch(list);
  CSelection& transactions = *list.iteration->selection;
  // Starts a new search, which the status search then narrows; in the other order the code search
  // would discard the status result. For a head office this brings in the branches' transactions
  // too.
  SearchCode(transactions, kTransactionTable, TransactionFields::NameCode, CurrentCode());
  // A pattern for any status beginning with P; an empty status, as on a draft, does not match.
  const auto posted = StoredTextValue(kTransactionTable, TransactionFields::Status, "P@");
  transactions.Search(std::int16_t(kSearchNarrow | kSearchPatternFlag), TransactionFields::Status, kRelationEqual,
                      std::intptr_t(posted.data()));
  return true;
}

bool CSTMTFormPrinter::RefineListSearch(CListItem& list) {
  if (!IsStatementList(list) || !list.iteration) return CFormPrinter::RefineListSearch(list);
  const bool supplier = IsPureSupplier();
  // Purchase invoices never (sales invoices for a pure supplier); reversed, deleted and
  // system transactions never; payments (receipts for a pure supplier) only when applied.
  const char* excluded = supplier ? "DI" : "CI";
  // For a customer, a CPD with flags 0 is dropped and one with 0x10 stays, while receipts need no
  // flag. For a pure supplier the roles swap: receipts need 0x8 and payments pass.
  const char* onlyApplied = supplier ? "CR" : "CP";
  const std::uint32_t applied = supplier ? kReceiptApplied : kPaymentApplied;
  CSelection& transactions = *list.iteration->selection;
  CRecord& transaction = *list.iteration->record;
  Owned<CSelection> kept(NewSelection(kTransactionTable));
  // Begins empty, so that it ends up holding just the transactions added in the loop.
  kept->Clear();
  for (std::int32_t i = 0; i < transactions.Count(); ++i) {
    if (!transaction.LoadAt(i)) continue;
    const std::string type = Text(transaction, TransactionFields::Type);
    const auto flags = RawValue<std::uint32_t>(transaction, TransactionFields::Flags);
    if (type.rfind(excluded, 0) == 0 || (flags & kStatementLeftOut) != 0) continue;
    if (type.rfind(onlyApplied, 0) == 0 && (flags & applied) == 0) continue;
    // The current slot is that of the transaction LoadAt has just loaded, so this has to follow
    // the load in the same pass.
    kept->AddRecordBySlot(std::int32_t(transactions.CurrentSlot()));
  }
  // Swapped in only after the loop, which counts and loads by position in the unfiltered
  // selection.
  transactions.UseSelection(kept.get(), false);
  return true;
}

void CSTMTFormPrinter::SortList(CListItem& list, CSelection& selection) {
  // Transactions of the same date fall back to their sequence number, which keeps their order
  // stable from print to print.
  SortOwnRecords(*this, list, selection, IsStatementList(list),
                 {TransactionFields::TransDate, TransactionFields::SequenceNumber});
}

void CSTMTFormPrinter::NextRecord() {
  CSelectionFormPrinter::NextRecord();
  // Addressing follows the move, so the code is the new name's; once no further name is loaded
  // there is nobody to address.
  if (mLoaded) AddressRecordTo(CurrentCode());
}

void CSTMTFormPrinter::WriteRecordLink(MCanvas&) { WriteLinkMarker("namecode:" + CurrentCode()); }

std::string CSTMTFormPrinter::GetTitle() {
  const std::string title = CSelectionFormPrinter::GetTitle();
  // "ReadMe" is the title taken to mean that the layout gave none; any other title is kept. The
  // replacement needs a loaded name, as it is built from the code.
  if (title != "ReadMe" || !mLoaded) return title;
  return SafeFormTitle("Statement for " + CurrentCode());
}
