/*
 * Lets the user set how much of each chosen purchase invoice to pay, one invoice at a time. Before
 * fills the form from the current record, AdjustControls judges the typed amount after each hit,
 * and After writes it to the invoice's PayAmount. RunPayCreditorWindow builds the set of invoices
 * to step through and runs the form over it. No payment is made here, only PayAmount changes.
 */
#include "banking/pay_creditor_window.h"

#include "accounting/detail_lines.h"
#include "dialogs/banking_support.h"
#include "dialogs/record_window_request.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  B_OK = 2, T_CREDITOR = 4, T_REF = 6, T_DESC = 8, T_TRANSDATE = 10, T_DUEDATE = 12, T_GROSS = 14, T_AMTPAID = 16,
  T_BALANCE = 18, E_PAYAMOUNT = 19, B_PREV = 22, B_NEXT = 23
};
constexpr double kPayTolerance = 0.001;
constexpr std::size_t kShownMax = 255;

}  // namespace

bool PartialPayAmountAcceptable(double gross, double paid, double amount) {
  const double owed = gross - paid;
  // The tolerance widens only the end at the amount owed, never the zero end. With gross 100 and
  // paid 30, owed is 70, so 70.001 passes while 70.01 and -0.01 fail.
  if (gross > 0) return amount >= 0 && amount <= owed + kPayTolerance;
  // For a credit note the signs turn round: gross -50 and paid -20 leave -30, so -30 to 0 passes.
  return amount >= owed - kPayTolerance && amount <= 0;
}

CRecord* CPayCred::MakeRecord() { return NewRecordForTable(kTransactionTable); }

std::int16_t CPayCred::Table() const { return kTransactionTable; }

void CPayCred::Setup(void*) {
  okItem = B_OK;
  prevItem = B_PREV;
  nextItem = B_NEXT;
}

bool CPayCred::Before(void* parameter) {
  ReadRecord();
  CRecord& invoice = *record;
  const std::string code = TextOf(invoice, TransactionFields::NameCode);
  std::string name;
  // A code with no matching name record leaves the name blank, and the form still opens.
  if (Owned<CRecord> supplier = FindRecordByText(kNameTable, NameFields::Code, code))
    name = TextOf(*supplier, NameFields::Name);
  SetTextString(T_CREDITOR, code + " : " + name);
  SetTextString(T_REF, TextOf(invoice, TransactionFields::TheirRef));
  SetTextString(T_DESC, CutUTF8(TextOf(invoice, TransactionFields::Description), kShownMax));
  SetTextString(T_TRANSDATE, ShortDateText(RawField32(invoice, TransactionFields::TransDate)));
  SetTextString(T_DUEDATE, ShortDateText(RawField32(invoice, TransactionFields::DueDate)));
  const double gross = invoice.GetNumber(TransactionFields::Gross);
  const double paid = invoice.GetNumber(TransactionFields::AmtPaid);
  SetTextString(T_GROSS, MoneyText(gross));
  SetTextString(T_AMTPAID, MoneyText(paid));
  SetTextString(T_BALANCE, MoneyText(gross - paid));
  SetFloat(E_PAYAMOUNT, invoice.GetNumber(TransactionFields::PayAmount));
  const bool opened = CRForm::Before(parameter);
  SelectItem(E_PAYAMOUNT);
  return opened;
}

void CPayCred::ItemHit(std::int16_t item) {
  // The flag is set before the base class handles the hit, so that it already sees the record as
  // changed.
  if (item != B_OK && item != B_NEXT) modified = true;
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, B_OK, B_PREV, B_NEXT)) return;
  AdjustControls();
}

void CPayCred::AdjustControls() {
  if (record) {
    // Must come before UpdateNavButtons, which is to show the buttons for the amount now in the
    // field.
    valid = PartialPayAmountAcceptable(record->GetNumber(TransactionFields::Gross),
                                       record->GetNumber(TransactionFields::AmtPaid), GetFloat(E_PAYAMOUNT));
  }
  UpdateNavButtons(B_PREV, B_NEXT, B_OK);
}

void CPayCred::After() {
  if (!readOnly && record) {
    // The session transaction spans just this block, so it is over before the form's closing steps
    // and the done command below.
    StSessionTransaction transaction(kTransModifyRecord);
    SetMoneyField(*record, TransactionFields::PayAmount, GetFloat(E_PAYAMOUNT));
    record->Write();
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}

bool RunPayCreditorWindow(CSelection& invoices, const std::vector<std::int32_t>& positions) {
  if (positions.empty()) return false;
  CSelection* chosen = NewSelection(kTransactionTable);
  // Positions count within the caller's list, so each is turned into a record slot before it goes
  // into the new selection. A position that does not load is left out.
  for (std::int32_t position : positions) {
    if (invoices.LoadRecordAt(position, nullptr)) chosen->AddRecordBySlot(std::int32_t(invoices.CurrentSlot()));
  }
  chosen->GoToFirst();
  RecordWindowRequest request;
  request.selection = chosen;
  const bool accepted = RunModalForm(new CPayCred, kPayCreditorForm, &request, nullptr);
  // Announced even after Cancel, since Next may already have stored amounts on earlier invoices.
  AnnounceTableChanged(kTransactionTable);
  return accepted;
}
