/*
 * Puts a CRefundWindow on screen and carries values both ways between it and the form's items.
 * Before runs Setup and copies the results into the fields; later choices go back through ItemHit,
 * ValidateField and After. A mark toggled in the credits list reaches ShowTotal through the
 * changed callback, which hands over the marked rows, shows the total and sets OK again. The form
 * owns the CRefundWindow and the list only borrows it, while the outcome is written to the
 * caller's SRefundResult in After.
 */
#include "banking/refund_forms.h"

#include <string>

#include "accounting/correction_commands.h"
#include "banking/refund_window.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "dialogs/column_declarations.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"

namespace {

// Values follow the field order of RefundFormItems, so the creditor's two zeros are chequeNumber
// and balance; code that touches those items tests them first.
constexpr RefundFormItems kDebtorItems{2, 7, 8, 4, 10, 12, 14, 16, 17, 18, 1};
constexpr RefundFormItems kCreditorItems{2, 5, 6, 0, 8, 11, 13, 15, 16, 0, 1};
constexpr std::size_t kDescriptionMax = 255;
constexpr std::int16_t kSpaceChar = ' ';
// The credit's columns of CRefundWindow::RowText after the mark: Type, Ref, Date, Amount.
constexpr std::int16_t kRowColumns[] = {0, 4, 2, 3};

}  // namespace

std::string CCreditList::GetText(std::int32_t row, std::int32_t column) {
  if (!refund || row < 0 || row >= rowCount) return {};
  if (column == 0) return std::size_t(row) < marked.size() && marked[std::size_t(row)] ? "\u2022" : "";
  if (column < 1 || column > 4) return {};
  // Column 0 is the mark, so the table is entered one lower: list column 2 (Ref) takes
  // kRowColumns[1], which is RowText column 4.
  return refund->RowText(std::size_t(row), kRowColumns[column - 1]);
}

void CCreditList::Toggle(std::int32_t row) {
  if (row < 0 || std::size_t(row) >= marked.size()) return;
  marked[std::size_t(row)] = !marked[std::size_t(row)];
  // Focus moves to the toggled row, so a space typed after a click acts on that same row.
  focusRow = row;
  Refresh();
  if (changed) changed();
}

bool CCreditList::DoClick(Point point, const CMachineEvent& event) {
  const CellRef cell = CellAt(point);
  if (cell.row < 0 || cell.row >= rowCount) return CEditList::DoClick(point, event);
  if (gGopher != this) BecomeTarget();
  Toggle(cell.row);
  return true;
}

void CCreditList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == kSpaceChar && focusRow >= 0 && focusRow < rowCount) return Toggle(focusRow);
  CEditList::DoKeyDown(character, event);
}

// mItems refers to one of the two constants above, which live as long as the program; names and
// result belong to the caller and must outlive the form.
CRefundForm::CRefundForm(bool debtor, CSelection& names, SRefundResult& result)
    : mItems(debtor ? kDebtorItems : kCreditorItems),
      mRefund(std::make_unique<CRefundWindow>(debtor, names)),
      mResult(result) {}

// Defined here because the header only declares CRefundWindow, and unique_ptr needs the complete
// type to delete it.
CRefundForm::~CRefundForm() = default;

CPane* CRefundForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != mItems.list) return CForm::InstallListPane(spec, item);
  mList = new CCreditList;
  mList->SetupEditList(window, this, this, this, spec.bounds,
                       MakeGridColumns({{"", 23}, {"Type", 120}, {"Ref", 120}, {"Date", 100}, {"Amount", 100}}), 1, 0,
                       item);
  mList->changed = [this] { ShowTotal(); };
  return mList;
}

bool CRefundForm::Before(void* parameter) {
  if (!mRefund->Setup()) {
    abortOpening = true;
    return false;
  }
  SetTextString(mItems.heading, mRefund->Heading());
  if (auto* banks = dynamic_cast<CPopup*>(GetPane(mItems.bank))) {
    banks->DeleteAllItems();
    for (const BankAccountEntry& bank : mRefund->Banks()) banks->AppendLiteralItem(bank.code + ": " + bank.description);
    // Popup items count from 1 and bank indexes from 0: bank 0 is item 1, and ItemHit subtracts
    // the one again.
    SetPopupItem(mItems.bank, std::int16_t(mRefund->BankIndex() + 1));
  }
  FillEntryPeriods(*this, mItems.period, mRefund->Date());
  SetDate(mItems.date, mRefund->Date());
  LimitField(*this, mItems.analysis, std::int32_t(TransactionTextMax::Analysis), 0);
  LimitField(*this, mItems.description, std::int32_t(kDescriptionMax), 0);
  SetTextString(mItems.description, mRefund->Description());
  if (mItems.chequeNumber) {
    LimitField(*this, mItems.chequeNumber, std::int32_t(TransactionTextMax::OurRef), 0);
    SetTextString(mItems.chequeNumber, mRefund->ChequeNumber());
  }
  if (mItems.balance) SetTextString(mItems.balance, "Balance: " + MoneyText(mRefund->Balance()));
  if (mList) {
    mList->refund = mRefund.get();
    // marked gets one entry per credit, all clear; Toggle and GetText check rows against its size.
    mList->marked.assign(mRefund->Rows().size(), false);
    mList->rowCount = std::int32_t(mRefund->Rows().size());
    mList->Refresh();
  }
  ShowTotal();
  return CForm::Before(parameter);
}

// Rebuilds the row list from the marks on each call, so marks on rows 0 and 2 give {0, 2} whatever
// order they were clicked in. AdjustControls must follow Highlight, since OK depends on the total
// computed there.
void CRefundForm::ShowTotal() {
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; mList && row < mList->marked.size(); ++row)
    if (mList->marked[row]) rows.push_back(row);
  mRefund->Highlight(rows);
  SetTextString(mItems.total, MoneyText(mRefund->Total()));
  AdjustControls();
}

void CRefundForm::AdjustControls() {
  mRefund->OKEnabled() && !DocumentHooks().IsReadOnly() ? EnableItem(mItems.ok) : DisableItem(mItems.ok);
  CForm::AdjustControls();
}

void CRefundForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == mItems.bank) {
    // With no item chosen (0) the subtraction gives -1, which becomes a huge std::size_t that
    // BankChosen ignores.
    mRefund->BankChosen(std::size_t(GetPopupItem(mItems.bank) - 1));
    if (mItems.chequeNumber) SetTextString(mItems.chequeNumber, mRefund->ChequeNumber());
  }
  if (item == mItems.period) mRefund->PeriodChosen(ChosenEntryPeriod(*this, mItems.period));
}

bool CRefundForm::ValidateField(std::int16_t item) {
  if (item == mItems.date) {
    if (!LeaveEntryDate(*this, mItems.date, mItems.period)) return false;
    mRefund->DateLeft(GetDate(mItems.date));
    mRefund->PeriodChosen(ChosenEntryPeriod(*this, mItems.period));
    AdjustControls();
    return true;
  }
  return CForm::ValidateField(item);
}

// Collects cheque number, analysis and description, which the form passes on nowhere else, and
// takes date and period again so the refund uses what the fields hold at OK.
void CRefundForm::After() {
  if (!LeaveEntryDate(*this, mItems.date, mItems.period)) {
    valid = false;
    return;
  }
  mRefund->DateLeft(GetDate(mItems.date));
  mRefund->PeriodChosen(ChosenEntryPeriod(*this, mItems.period));
  if (mItems.chequeNumber) mRefund->ChequeNumberTyped(GetTextString(mItems.chequeNumber, TransactionTextMax::OurRef));
  mRefund->AnalysisTyped(GetTextString(mItems.analysis, TransactionTextMax::Analysis));
  mRefund->DescriptionTyped(GetTextString(mItems.description, kDescriptionMax));
  mResult = mRefund->After();
  if (!mResult) {
    valid = false;  // the refusal was shown; the window stays for another choice
    return;
  }
  CForm::After();
}

void CRefundForm::Cancel() {
  mRefund->Cancel();
  CForm::Cancel();
}

// True means only that the form was run; whether a refund was made must be read from result.
bool RunRefundForm(bool debtor, CSelection& names, SRefundResult& result) {
  if (HeadlessFlag || !gWindowSystem) return false;
  RunModalForm(new CRefundForm(debtor, names, result), debtor ? kReturnChequeForm : kReimbursementForm, nullptr,
               nullptr);
  return true;
}

BV_STARTUP_CODE void InstallRefundForms() { SetRefundWindowRoutine(RunRefundForm); }
