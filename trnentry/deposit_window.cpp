/*
 * Puts a modal window over CDepositForm and completes an order deposit once that window has
 * closed. RunDepositWindow passes a Request in; the window builds its form from it, fills the
 * items from the form and feeds edits back as fields change. OK runs the form's After and records
 * success in the Request. If a database transaction is then open, the order is written inside it
 * and FinishOrderDeposit ends it.
 */
#include "trnentry/deposit_window.h"

#include <algorithm>
#include <memory>

#include "accounting/detail_lines.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "trnentry/deposit_form.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  B_OK = 1, B_CANCEL = 2, T_PROMPT = 3, E_AMOUNT = 4, M_PAYMETH = 5, E_USERREF = 6, M_BANK = 7, E_ANALYSIS = 9,
  X_BUTTONS = 11, T_REF = 12, T_BANK = 13, B_PAYMETH = 14, T_ACCT = 15, M_PERIOD = 16, E_DATE = 17, E_ACCT = 18,
  T_DESC = 19, T_DATE = 20, X_ORDERSTUFF = 21
};

// The order part: the deposits product, date and period, and the line above the buttons.
constexpr std::int16_t kOrderPart[] = {T_ACCT, M_PERIOD, E_DATE, E_ACCT, T_DESC, T_DATE, X_ORDERSTUFF, X_BUTTONS};
// An invoice's window ends this far below and to the right of the order part's line.
constexpr std::int32_t kCutBelow = 40, kCutRight = 22, kButtonGap = 10;

// The opener's prompt on the one line the static text draws: its lines joined by spaces.
std::string OneLine(const std::string& prompt) {
  std::string line;
  std::size_t start = 0;
  while (start <= prompt.size()) {
    // Without a further carriage return, find gives npos and min turns that into the text's
    // length, so the last piece is taken and the loop ends. Empty pieces are skipped: "A\r\rB"
    // becomes "A B".
    const std::size_t end = std::min(prompt.find('\r', start), prompt.size());
    if (end > start) line += (line.empty() ? "" : " ") + prompt.substr(start, end - start);
    start = end + 1;
  }
  return line;
}

// Lives in RunDepositWindow's frame, so the answer can be read after the window has gone.
struct Request {
  CTransaction* source = nullptr;
  std::string prompt;
  bool taken = false;
};

class CDepositWindow : public CForm {
 public:
  void Setup(void* parameter) override {
    mRequest = static_cast<Request*>(parameter);
    // The form keeps a reference to the source, which must stay loaded while the window runs.
    mForm = std::make_unique<CDepositForm>(*mRequest->source);
  }

  bool Before(void* parameter) override {
    // Comes first because every item below is filled from values this call computes.
    if (!mForm->Setup()) return false;  // "No bank accounts available"
    if (window) CWindow::SetTitle(window, mForm->Title());
    SetTextString(T_PROMPT, OneLine(mRequest->prompt));
    if (auto* banks = dynamic_cast<CPopup*>(GetPane(M_BANK))) {
      banks->DeleteAllItems();
      for (const BankAccountEntry& bank : mForm->Banks()) banks->AppendLiteralItem(bank.popupText);
    }
    // Popup items count from 1, bank indexes from 0.
    SetPopupItem(M_BANK, std::int16_t(mForm->BankIndex() + 1));
    // For an order of 575 with 115 already deposited the field accepts -115 to 460.
    LimitFieldRange(*this, E_AMOUNT, mForm->MinimumAmount(), mForm->Outstanding());
    SetFloat(E_AMOUNT, mForm->Amount());
    LimitField(*this, E_USERREF, TransactionTextMax::OurRef, 0);
    LimitField(*this, E_ANALYSIS, TransactionTextMax::Analysis, 0);
    SetTextString(E_USERREF, mForm->Reference());
    SetTextString(T_REF, mForm->ReferenceLabel());
    SetPopupItem(M_PAYMETH, mForm->MethodItem());
    // A purchase order pays money out, so the payer's bank details and their button are hidden.
    if (!mForm->DetailsShown()) {
      HideItem(B_PAYMETH);
      HideItem(T_BANK);
    }
    SetTextString(T_BANK, mForm->BankDetailsText());
    if (mForm->IsOrder()) {
      LimitField(*this, E_ACCT, ProductTextMax::Code, 0);
      SetTextString(E_ACCT, mForm->Product());
      ShowProduct();
      SetDate(E_DATE, mForm->Date());
      FillEntryPeriods(*this, M_PERIOD, mForm->Date());
    } else {
      CutOffOrderPart();
    }
    return CForm::Before(parameter);
  }

  void ItemHit(std::int16_t item) override {
    CForm::ItemHit(item);
    switch (item) {
      case M_PAYMETH:
        mForm->MethodChosen(GetPopupItem(M_PAYMETH));
        SetTextString(T_BANK, mForm->BankDetailsText());
        break;
      case M_BANK:
        // An item of 0, meaning no choice, is raised to 1 and so selects the first bank.
        mForm->BankChosen(std::size_t(std::max<std::int16_t>(GetPopupItem(M_BANK), 1) - 1));
        break;
      case M_PERIOD:
        mForm->PeriodChosen(ChosenEntryPeriod(*this, M_PERIOD));
        break;
      default:
        break;
    }
  }

  bool ValidateField(std::int16_t item) override {
    if (item == E_DATE) {
      const Date1904 typed = GetDate(E_DATE);
      // A zero date is refused here with a beep and never reaches the form. Any other date is for
      // the form to judge.
      if (typed == 0 || !mForm->DateLeft(typed)) {
        if (typed == 0) SysBeep();
        return false;
      }
      // The date is shown again from the form, and the period list is rebuilt to suit it.
      SetDate(E_DATE, mForm->Date());
      FillEntryPeriods(*this, M_PERIOD, mForm->Date());
      return true;
    }
    if (item == E_ACCT) {
      auto* field = dynamic_cast<CXEditText*>(GetPane(E_ACCT));
      const std::string typed = GetTextString(E_ACCT, ProductTextMax::Code);
      // An unchanged code skips the check, so leaving the field untouched does not run it again.
      const bool accepted = !field || typed == mForm->Product() || CheckProductCode(*field, true, false, 0);
      // The field is read again after the check, so the form holds what the field shows by then.
      // This happens even for a refused code, and the description follows it.
      mForm->ProductTyped(GetTextString(E_ACCT, ProductTextMax::Code));
      ShowProduct();
      return accepted;
    }
    return CForm::ValidateField(item);
  }

  void AdjustControls() override {
    // The fields are copied before OKEnabled is asked, so the button reflects what is typed now
    // and not the last accepted values.
    TakeFields();
    mForm->OKEnabled() ? EnableItem(B_OK) : DisableItem(B_OK);
    CForm::AdjustControls();
  }

  void After() override {
    TakeFields();
    if (mForm->After()) {
      mRequest->taken = true;
    } else if (DepositDbTransaction == 0) {
      valid = false;  // refused before anything was written (alert 134): the window stays
      return;
    }
    CForm::After();
  }

  void Cancel() override {
    mForm->Cancel();
    CForm::Cancel();
  }

 private:
  // The typed fields into the deposit.
  void TakeFields() {
    mForm->AmountTyped(GetFloat(E_AMOUNT));
    mForm->ReferenceTyped(GetTextString(E_USERREF, TransactionTextMax::OurRef));
    mForm->AnalysisTyped(GetTextString(E_ANALYSIS, TransactionTextMax::Analysis));
    // An invoice's window hides the product field, so it is read for orders only.
    if (mForm->IsOrder()) mForm->ProductTyped(GetTextString(E_ACCT, ProductTextMax::Code));
  }

  // An empty or unknown code blanks the description, so no earlier product's text remains.
  void ShowProduct() {
    std::string description;
    if (!mForm->Product().empty())
      if (Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, mForm->Product()))
        description = TextOf(*product, ProductFields::Description);
    SetTextString(T_DESC, description);
  }

  // An invoice's deposit needs no product, date or period: the window ends below the order
  // part's line with the buttons moved up under it.
  void CutOffOrderPart() {
    for (std::int16_t item : kOrderPart) HideItem(item);
    const CPane* line = GetPane(X_ORDERSTUFF);
    if (!line || !window) return;
    for (std::int16_t item : {B_OK, B_CANCEL})
      if (CPane* button = GetPane(item)) button->PlaceInEnclosure(button->hEncl, line->vEncl + Scaled(kButtonGap), false);
    // At scale 1, a line at 200 puts the buttons at 210 and the window's lower edge at 240.
    window->SetBounds(line->hEncl + line->width + Scaled(kCutRight), line->vEncl + Scaled(kCutBelow));
  }

  // The result is cut to a whole number: 10 units at a scale of 1.25 become 12.
  std::int32_t Scaled(std::int32_t units) const { return std::int32_t(units * scale); }

  Request* mRequest = nullptr;
  std::unique_ptr<CDepositForm> mForm;
};

}  // namespace

bool RunDepositWindow(CTransaction& source, const std::string& prompt, const std::function<void()>& writeOrder) {
  Request request;
  request.source = &source;
  request.prompt = prompt;
  RunModalForm(new CDepositWindow, kDepositForm, &request, nullptr);
  // Nonzero only after an order deposit got as far as writing. Invoice deposits and refused or
  // cancelled forms skip this block.
  if (DepositDbTransaction != 0) {
    // The database transaction ends on every path, also when the order cannot be written.
    const std::int32_t order = std::int32_t(source.Selection()->CurrentSequenceNumber());
    try {
      // With no posted deposit the order has not changed and is not written.
      if (DepositSequenceNumber != 0 && writeOrder) writeOrder();
    } catch (...) {
      // The transaction is ended before the exception travels on to the caller.
      FinishOrderDeposit(order);
      throw;
    }
    FinishOrderDeposit(order);
  }
  return request.taken;
}
