/*
 * Walks through the payments of a cheque run and makes each one available to the layout by name.
 * BindSelection settles the run and fills the name table once; NextRecord then moves a counter,
 * and the variables look up the payment behind that counter whenever they are evaluated. The
 * invoice list is searched afresh for each payment and takes its amounts from the same counter.
 * PrintRemittancesToPDF finds a layout file and drives a printer of this kind over a selection of
 * payments.
 */
#include "forms/remt_form_printer.h"

#include "accounting/periods.h"
#include "forms/layout_printing.h"
#include "forms/list_item.h"
#include "forms/list_printing.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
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
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

// The cheque variables read from the payment being printed.
enum class ChequeValue { kReference, kDescription, kAmount, kPayeeName };

// The name is set before the insertion, so callers can pass a variable made with a blank name.
void InsertIdentifier(CNameTable* table, CVariable* variable, const std::string& name) {
  Str255 pascal;
  StringToPStr(name, pascal, kMaxIdentifierName);
  variable->SetName(pascal);
  table->Insert(variable);
}

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  return PStrToString(record.ShortFieldText(field, text));
}

// A field of the payment being printed, read each time it is evaluated.
class CChqField : public CField {
 public:
  // The field number is -1 because the value comes from the payment and not from a stored field;
  // the payee record is kept for kPayeeName, which reads its Name.
  CChqField(CRecord* payee, const CREMTFormPrinter* printer, ChequeValue which)
      : CField(payee, -1), mPrinter(printer), mWhich(which) {}
  void GetValue(ScriptValue& value) override {
    const ChequeRunPayment* payment = mPrinter->CurrentPayment();
    // Before the first payment and after the last, every one of these variables is a blank text,
    // the amount included.
    if (!payment) return value.SetText("");
    switch (mWhich) {
      case ChequeValue::kReference:
        return value.SetText(payment->reference);
      case ChequeValue::kDescription:
        return value.SetText(CREMTFormPrinter::PaymentDescription(*payment));
      case ChequeValue::kAmount:
        return value.SetNumber(payment->amount);
      case ChequeValue::kPayeeName:
        return value.SetText(Text(*mRecord, NameFields::Name));
    }
  }
  CObject* Clone() override { return new CChqField(mRecord, mPrinter, mWhich); }

 private:
  const CREMTFormPrinter* mPrinter;
  ChequeValue mWhich;
};

// "Transaction.PayAmount" of the invoice list: what this payment applies to the invoice.
class CPayAmountVar : public CField {
 public:
  CPayAmountVar(CRecord* invoice, const CREMTFormPrinter* printer)
      : CField(invoice, TransactionFields::PayAmount), mPrinter(printer) {}
  // Starts from the invoice's stored pay amount and replaces it when the current payment has an
  // entry with the same sequence number. An invoice storing 999 to which the payment applies 100
  // gives 100. If a sequence number occurs twice in the payment, the later entry counts.
  void GetValue(ScriptValue& value) override {
    double amount = mRecord->GetNumber(TransactionFields::PayAmount);
    if (const ChequeRunPayment* payment = mPrinter->CurrentPayment()) {
      const std::uint32_t sequence = mRecord->Selection()->CurrentSequenceNumber();
      for (const ChequeRunInvoice& invoice : payment->invoices)
        if (invoice.sequence == sequence) amount = invoice.amount;
    }
    value.SetNumber(amount);
  }
  CObject* Clone() override { return new CPayAmountVar(mRecord, mPrinter); }

 private:
  const CREMTFormPrinter* mPrinter;
};

}  // namespace

CREMTFormPrinter::~CREMTFormPrinter() = default;

const ChequeRunPayment* CREMTFormPrinter::CurrentPayment() const {
  // mNextPayment counts from one, with 0 meaning not started. For a run of two payments, 0 gives
  // null, 1 and 2 give the first and second, and 3 gives null again.
  if (!mRun || mNextPayment == 0 || mNextPayment > mRun->payments.size()) return nullptr;
  return &mRun->payments[mNextPayment - 1];
}

std::string CREMTFormPrinter::PaymentDescription(const ChequeRunPayment& payment) {
  if (!payment.description.empty()) return payment.description;
  // Looks the invoices up through a record on a new selection, so a description evaluated in the
  // middle of a list doesn't move the list's own selection.
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  CSelection& one = *invoice->Selection();
  std::string joined;
  for (const ChequeRunInvoice& entry : payment.invoices) {
    if (entry.amount == 0) continue;
    one.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(entry.sequence));
    // An invoice that can't be found or loaded is left out of the text; the others are still
    // joined.
    if (one.Count() == 0 || !invoice->LoadAt(0)) continue;
    if (!joined.empty()) joined += ", ";
    joined += Text(*invoice, TransactionFields::TheirRef);
  }
  return joined;
}

void CREMTFormPrinter::UseRunOf(CSelection* selection) {
  // Whichever comes first settles the run: a run already set by the caller, or one made by an
  // earlier call, is kept. ConfirmPrinting and BindSelection can therefore both call this, and the
  // cheques named in the prompt are those that get printed.
  if (mRun || !selection) return;
  mOwnRun = std::make_unique<ChequeRun>(ChequeRunOfPayments(*selection));
  mRun = mOwnRun.get();
}

bool CREMTFormPrinter::ConfirmPrinting(const FormLayout& layout, CSelection* selection) {
  // Tested before UseRunOf, so a layout that needs no prompt doesn't build a run here.
  if (!layout.chequeStationery || outputKind == kFormOutputThumbnail || outputKind == kFormOutputSpool) return true;
  UseRunOf(selection);
  if (!mRun || mRun->payments.empty()) return true;
  const std::string detail = "Cheque numbers " + mRun->payments.front().reference + " through to " +
                             mRun->payments.back().reference + ".";
  return DoAlert("Please ensure that cheque stationery is loaded in your printer.", detail.c_str(), 1, nullptr, "OK",
                 "Cancel", nullptr, 0) == 1;
}

void CREMTFormPrinter::BindSelection(CSelection* selection) {
  CFormPrinter::BindSelection(selection);
  UseRunOf(selection);
  // Back to before the first payment; NextRecord must run once before any payment is current.
  mNextPayment = 0;
  mName = NewRecordOnSelection(kNameTable);
  // Puts the payee's fields in the table under their own names, so a layout can write Code
  // directly. NextRecord reloads this same record, which is why the fields need adding only once.
  AddRecordFields(mRecordTable, mName.get(), kBothFieldNames, false, nullptr);
  static const std::pair<const char*, ChequeValue> kLive[] = {
      {"Cheque.Gross", ChequeValue::kAmount},         {"Cheque.NameCode", ChequeValue::kPayeeName},
      {"Cheque.DrCrCode", ChequeValue::kPayeeName},   {"Cheque.OurRef", ChequeValue::kReference},
      {"Cheque.Description", ChequeValue::kDescription}};
  // One set of variables serves the whole run, as each asks the printer for the current payment
  // when evaluated.
  for (const auto& [name, which] : kLive) InsertIdentifier(mRecordTable, new CChqField(mName.get(), this, which), name);
  if (!mRun) return;
  // From here on the values belong to the run and not to a payment, so they are stored as plain
  // values once.
  InsertIdentifier(mRecordTable, NewIdentifier(PStrConstant(""), kValueDate, std::int32_t(mRun->date)), "Cheque.TransDate");
  Str255 text;
  StringToPStr(mRun->contra, text);
  InsertIdentifier(mRecordTable, NewIdentifier(PStrConstant(""), kValueText, text), "Cheque.Contra");
  StringToPStr(mRun->analysis, text);
  InsertIdentifier(mRecordTable, NewIdentifier(PStrConstant(""), kValueText, text), "Cheque.Analysis");
  // The dash stays when the run has no period or no periods are installed.
  StringToPStr("-", text);
  if (mRun->period > 0 && CPeriods::Installed()) CPeriods::Installed()->GetPeriodAndYearName(mRun->period, text);
  InsertIdentifier(mRecordTable, NewIdentifier(PStrConstant(""), kValueText, text), "Cheque.Period");
}

void CREMTFormPrinter::NextRecord() {
  // Advances even past the last payment; that is what makes CurrentPayment null and ends the
  // printing loop in MoreToPrint.
  ++mNextPayment;
  const ChequeRunPayment* payment = CurrentPayment();
  if (!payment || !mName) return;
  // The payee becomes the current name.
  CSelection& names = *mName->Selection();
  // Kept in a local because the search is handed a pointer into its data.
  const auto code = StoredTextValue(kNameTable, NameFields::Code, payment->payee);
  names.Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(code.data()));
  if (names.Count() > 0) {
    mName->LoadAt(0);
  } else {
    // Without this, a payee that has no name record would print the fields of the payee before it.
    mName->Clear();
  }
  AddressRecordTo(payment->payee);
}

bool CREMTFormPrinter::MoreToPrint() {
  if (!errors.empty() || !mRun) return false;
  // A single sheet print stops once a sheet is done, but not while a page is still open.
  if (singleSheet && SheetsDone() > 0 && device && !device->IsPageOpen()) return false;
  // While the first record is still to be fetched CurrentPayment is null, so the run itself is
  // asked whether it has payments.
  return needsFirstRecord ? !mRun->payments.empty() : CurrentPayment() != nullptr;
}

void CREMTFormPrinter::EndPrinting() {
  CFormPrinter::EndPrinting();
  mName.reset();
  mOwnRun.reset();
  // Forgets a run set by the caller too, so it has to be set again before another print. The
  // pointer must not outlive mOwnRun, which has just been released.
  mRun = nullptr;
}

bool CREMTFormPrinter::CreateListContext(CNameTable* parent, CListItem& list) {
  // The general kinds of list are tried first; only a list they don't take, and which neither
  // calculates its rows nor keeps table records, becomes a list of invoices.
  if (CFormPrinter::CreateListContext(parent, list)) return true;
  if (list.calculatedRows || list.tableRecords) return false;
  std::unique_ptr<CListIteration> iteration = NewTableIteration(kTransactionTable, parent);
  if (!iteration) return false;
  // The variable points at the iteration's record, and both are handed to the list together on the
  // next line.
  InsertIdentifier(iteration->names, new CPayAmountVar(iteration->record.get(), this), "Transaction.PayAmount");
  list.iteration = std::move(iteration);
  return true;
}

bool CREMTFormPrinter::PrepareListSearch(CListItem& list) {
  if (!list.iteration || list.calculatedRows || list.tableRecords) return CFormPrinter::PrepareListSearch(list);
  CSelection& invoices = *list.iteration->selection;
  // Each search below adds to the selection, so it must start empty or the invoices of the
  // previous payment would be listed again. A payment without entries gives an empty list. Entries
  // with a zero amount are listed, unlike in PaymentDescription.
  invoices.Clear();
  if (const ChequeRunPayment* payment = CurrentPayment()) {
    for (const ChequeRunInvoice& entry : payment->invoices)
      invoices.Search(kSearchAdd, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(entry.sequence));
  }
  return true;
}

std::string CREMTFormPrinter::GetTitle() {
  const std::string title = CFormPrinter::GetTitle();
  const ChequeRunPayment* payment = CurrentPayment();
  // "ReadMe" is taken as the sign that the general title has nothing better to offer; a different
  // title is kept.
  if (title != "ReadMe" || !payment) return title;
  return SafeFormTitle("Remittance " + payment->reference);
}

bool PrintRemittancesToPDF(const std::string& layout, CSelection& payments, const std::string& file,
                           std::string& error) {
  CFileSpec spec;
  bool found = false;
  // A slash makes the text a path; otherwise it is a form name, looked up with any known extension
  // once the plug-in folders are set up.
  if (layout.find('/') != std::string::npos) {
    found = spec.SetPath(layout.c_str()) && spec.Exists(kAnyFileKind);
  } else {
    SetUpPlugInFolders();
    Str255 name;
    StringToPStr(layout, name);
    found = spec.SpecifyInMagicFolder(kMagicForms, name, kMagicAnyKnownExtension);
  }
  if (!found) {
    error = "form file not found: " + layout;
    return false;
  }
  // No run is set on this printer, so UseRunOf makes it from the payments passed in.
  CREMTFormPrinter printer;
  printer.Init();
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kFormOutputPDF);
  device->outputFile = file;
  return PrintLayoutFile(printer, spec.path, &payments, nullptr, kFormOutputPDF, false, device.get(), error);
}
