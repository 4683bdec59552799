#include "trnentry/overpayment_windows.h"

#include <string>
#include <utility>

#include "accounting/account_types.h"
#include "controls/edit_text.h"
#include "dialogs/overpayment_dialogs.h"
#include "dialogs/record_fields.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/string_helpers.h"
#include "dialogs/code_field_check.h"
#include "ui/framework/form.h"
#include "ui/framework/modal_forms.h"

namespace {

// The items both windows share, and the debtor's radio buttons and note.
enum : std::int16_t { T_MESSAGE = 2, C_CHOICE = 3, E_CODE = 6, B_OK = 10, T_SUSPDESC = 11, R_OP = 12, T_BLURB1 = 13 };
constexpr std::int32_t kCodeLength = 14;
constexpr std::uint32_t kCodeFieldOptions = 0x40014;  // capitals, "_" for a blank, "@" looks up

// The text with ^0 replaced by the alert parameter.
std::string WithExcess(const std::string& text) {
  std::string shown;
  if (Handle parameter = AlertParameter(0)) shown = PStrToString(reinterpret_cast<StringPtr>(*parameter));
  return ReplaceFirstCopy(text, "^0", shown);
}

// What the two windows share over their dialog: the excess in the message, the suspense
// account field with the account's name beside it, OK as the dialog allows, and the answer.
template <class Dialog>
class COverpaymentWindow : public CForm {
 public:
  explicit COverpaymentWindow(Dialog dialog = Dialog()) : mDialog(std::move(dialog)) {}
  // The parameter: where the answer goes.
  void Setup(void* parameter) override { mAnswer = static_cast<ExcessRecording*>(parameter); }
  bool Before(void* parameter) override {
    SetTextString(T_MESSAGE, WithExcess(GetTextString(T_MESSAGE)));
    LimitField(*this, E_CODE, kCodeLength, kCodeFieldOptions);
    SetTextString(E_CODE, mDialog.Code());
    ShowAccountName();
    BeforeChoice();
    return CForm::Before(parameter);
  }
  void ItemHit(std::int16_t item) override {
    if (item == E_CODE) {
      ChooseTypedPattern();
      mDialog.CodeTyped(GetTextString(E_CODE));
      ShowAccountName();
      AdjustControls();
    } else {
      Choose(item);
    }
    CForm::ItemHit(item);
  }
  void AdjustControls() override {
    mDialog.CodeTyped(GetTextString(E_CODE));
    mDialog.OKEnabled() ? EnableItem(B_OK) : DisableItem(B_OK);
  }
  void After() override {
    mDialog.CodeTyped(GetTextString(E_CODE));
    mDialog.After();
    if (mAnswer) *mAnswer = Recording();
    CForm::After();
  }

 protected:
  virtual void BeforeChoice() = 0;
  virtual void Choose(std::int16_t item) = 0;
  virtual ExcessRecording Recording() const = 0;
  void EnableCode() { mDialog.CodeEnabled() ? EnableItem(E_CODE) : DisableItem(E_CODE); }
  CXEditText* CodeField() { return dynamic_cast<CXEditText*>(GetPane(E_CODE)); }
  Dialog mDialog;

 private:
  // A pattern the user typed ("@") offers the account choice list; what is left of the
  // pattern afterwards is cut back to the text before it.
  void ChooseTypedPattern() {
    CXEditText* field = CodeField();
    if (!field || !field->changedSinceEntry || GetTextString(E_CODE).find('@') == std::string::npos) return;
    CheckAccountCode(*field, false, true, 0);
    const std::string left = GetTextString(E_CODE);
    if (left.find('@') != std::string::npos) SetTextString(E_CODE, SuspenseCodeTyped(left));
  }
  void ShowAccountName() {
    Str255 code = {0}, name = {0};
    StringToPStr(GetTextString(E_CODE), code);
    SetTextString(T_SUSPDESC, PStrToString(LookupAccountDeptName(code, name, false)));
  }
  ExcessRecording* mAnswer = nullptr;
};

// A receipt's excess: an overpayment (not in a foreign currency) or a note pair.
class CDebtorOverpaymentWindow : public COverpaymentWindow<CGetDebtorOPSuspense> {
 public:
  explicit CDebtorOverpaymentWindow(bool foreignCurrency)
      : COverpaymentWindow(CGetDebtorOPSuspense(foreignCurrency)) {}

 protected:
  void BeforeChoice() override {
    if (!mDialog.OverpaymentAvailable()) {
      DisableItem(R_OP);
      SetTextString(T_BLURB1, "Pure overpayments are not available for foreign currency debtors");
    }
    const std::int16_t chosen = mDialog.NoteChosen() ? C_CHOICE : R_OP;
    SelectRadio(chosen);
    Choose(chosen);
  }
  void Choose(std::int16_t item) override {
    if (item != C_CHOICE && item != R_OP) return;
    mDialog.ChooseNote(item == C_CHOICE);
    EnableCode();
    SetTextString(B_OK, mDialog.OKTitle());
  }
  ExcessRecording Recording() const override {
    return mDialog.NoteChosen() ? ExcessRecording::kNotePair : ExcessRecording::kOnReceipt;
  }

 public:
  // An edited suspense code is checked with the account choice list and its New… offer,
  // which may refuse it.
  bool ValidateField(std::int16_t item) override {
    if (item == E_CODE) {
      CXEditText* field = CodeField();
      if (field && field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, false, true, 0))
        return false;
      ItemHit(E_CODE);
    }
    return CForm::ValidateField(item);
  }
};

// A payment's excess: the creditor overpaid through a note pair.
class CCreditorOverpaymentWindow : public COverpaymentWindow<CGetCreditorOPSuspense> {
 protected:
  void BeforeChoice() override { DisableItem(E_CODE); }
  void Choose(std::int16_t item) override {
    if (item != C_CHOICE) return;
    mDialog.OverpaySwitched(IsSet(C_CHOICE));
    EnableCode();
  }
  ExcessRecording Recording() const override { return ExcessRecording::kNotePair; }
};

}  // namespace

ExcessRecording RunOverpaymentWindow(bool receipt, bool foreignCurrency) {
  ExcessRecording answer = ExcessRecording::kGoBack;
  CForm* window = receipt ? static_cast<CForm*>(new CDebtorOverpaymentWindow(foreignCurrency))
                          : new CCreditorOverpaymentWindow;
  if (!RunModalFormInCall(window, receipt ? kDebtorOverpaymentForm : kCreditorOverpaymentForm, &answer, nullptr))
    return ExcessRecording::kGoBack;
  return answer;
}
