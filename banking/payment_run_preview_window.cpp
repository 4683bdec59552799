#include "banking/payment_run_preview_window.h"

#include "banking/banking_support.h"
#include "documents/document_hooks.h"
#include "lists/list_pane.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  B_CANCEL = 9, B_PRINTONE = 10, B_ACCEPT = 11, L_CHEQUES = 12, T_TITLE = 13, M_FORM = 19, B_LAYOUT = 20,
  B_BACK = 23, B_CANCEL1 = 24, B_PIN = 29
};

// The payments of the run: number, supplier code and name, the invoices paid, the amount.
class CChequePane : public CListPane {
 public:
  explicit CChequePane(CChqPreview& preview) : mPreview(preview) {}
  std::string GetText(std::int32_t row, std::int16_t column) override {
    static constexpr std::int16_t kFields[] = {0, 5, 4, 2, 3};
    if (row < 0 || std::size_t(row) >= mPreview.PaymentCount() || column < 0 || column > 4) return {};
    return mPreview.Payment(std::size_t(row)).FieldText(kFields[column]);
  }

 private:
  CChqPreview& mPreview;
};

ColumnTable ChequeColumns() {
  ColumnTable table;
  table.columns.push_back({80, 0, 'L', 0, std::string("Cheque #"), ""});
  table.columns.push_back({80, 5, 'L', 0, std::string("Creditor"), ""});
  table.columns.push_back({140, 4, 'L', 0, std::string("Name"), ""});
  table.columns.push_back({180, 2, 'L', 0, std::string("To Pay Invoice(s)"), ""});
  table.columns.push_back({116, 3, 'R', 0, std::string("Amount"), ""});
  table.stretch = 3;
  return table;
}

}  // namespace

CChqPreviewForm::CChqPreviewForm() = default;
CChqPreviewForm::~CChqPreviewForm() = default;

void CChqPreviewForm::SetRunSettings(PaymentRunSettings& settings) {
  mSettings = &settings;
  mPreview = std::make_unique<CChqPreview>(settings);
}

CPane* CChqPreviewForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_CHEQUES || !mPreview) return CForm::InstallListPane(spec, item);
  auto* pane = new CChequePane(*mPreview);
  pane->Setup(window, this, this, spec.bounds, ChequeColumns(), std::int32_t(mPreview->PaymentCount()), item,
              FIXEDLEFT, FIXEDTOP);
  pane->selection.flags = kListSelectable | kListSingle;
  mList = pane;
  return pane;
}

bool CChqPreviewForm::Before(void* parameter) {
  if (!mPreview) {
    abortOpening = true;
    return false;
  }
  BankAccountEntry bank;
  FindBankAccount(mSettings->bankAccount, bank);
  SetTextString(T_TITLE, "Payments from Bank: " + mSettings->bankAccount + " (" + bank.description + ")\xC2\xA0 Date: " +
                             ShortDateText(mSettings->date));
  ForceButtonName(B_ACCEPT, mPreview->FinishTitle());
  // Printing (the print settings, the form popup and its layouts) is not offered here yet.
  for (std::int16_t item : {B_PRINTONE, M_FORM, B_LAYOUT, B_CANCEL1, B_PIN}) HideItem(item);
  if (readOnly || DocumentHooks().IsReadOnly()) DisableItem(B_ACCEPT);
  if (!mPreview->BackAllowed()) DisableItem(B_BACK);
  return CForm::Before(parameter);
}

void CChqPreviewForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == B_BACK && mPreview && mPreview->BackAllowed()) {
    mPreview->Back();
    CForm::CancelAndClose();
  }
}

void CChqPreviewForm::After() {
  if (!mPreview || !mPreview->Finish()) {
    valid = false;  // not confirmed, or refused with its reason shown: the payments stay
    return;
  }
  CForm::After();
}

void CChqPreviewForm::CancelAndClose() {
  if (mPreview && !mSettings->goBack && !mPreview->CancelAndClose()) return;  // "Go Back"
  CForm::CancelAndClose();
}

void CChqPreviewForm::Dispose() {
  std::unique_ptr<CChqPreview> preview = std::move(mPreview);
  mList = nullptr;
  CForm::Dispose();
}

bool RunPaymentRunPreviewWindow(PaymentRunSettings& settings) {
  auto* form = new CChqPreviewForm;
  form->SetRunSettings(settings);
  return RunModalForm(form, kPaymentRunPreviewForm, &settings, nullptr);
}
