/*
 * Shows the run's payments in a modal form and turns its buttons into calls on a preview object
 * that shares the run settings. That object must exist before the form is built, since the list
 * pane reads its rows from it. Finish, Cancel and Back go through it, and a declined question
 * keeps the window open. Printing takes one of two routes, the plain forms or a remittance layout,
 * and success on either is noted in the preview. Script and mail hooks are lent around the modal
 * call.
 */
#include "banking/payment_run_preview_window.h"

#include <iterator>
#include <utility>

#include "accounting/detail_lines.h"
#include "banking/remittance_printing.h"
#include "banking/report_destination.h"
#include "controls/popup.h"
#include "dialogs/banking_support.h"
#include "documents/document_hooks.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "dialogs/list_pane.h"
#include "dialogs/print_invoices_window.h"
#include "dialogs/printing_window_hooks.h"
#include "foundation/log.h"
#include "output/preview_shower.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  M_OUTPUT = 7, B_CANCEL = 9, B_PRINTONE = 10, B_ACCEPT = 11, L_CHEQUES = 12, T_TITLE = 13, M_FORM = 19, B_LAYOUT = 20,
  B_BACK = 23, B_CANCEL1 = 24, B_PIN = 29
};

// The payments of the run: number, supplier code and name, the invoices paid, the amount.
class CChequePane : public CListPane {
 public:
  explicit CChequePane(CChqPreview& preview) : mPreview(preview) {}
  std::string GetText(std::int32_t row, std::int16_t column) override {
    // Maps a column to a payment field, in the order in which ChequeColumns lists the same field
    // numbers: column 1 reads field 5, column 3 field 2. Change both together.
    static constexpr std::int16_t kFields[] = {0, 5, 4, 2, 3};
    // Setup was given the row count once, but a confirmed cheque print can remove payments later;
    // rows past the end give empty text.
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

// Items 1 and 2 are the plain forms, and the separator that Before appends takes item 3, so the
// layouts start at 4.
enum : std::int16_t { kPlainRemittance = 1, kSummary = 2, kFirstLayoutItem = 4 };
enum : std::int16_t { kOutputPreview = 1, kOutputPrinter = 2, kOutputEmail = 3 };

// The report kinds of the "Output to" popup's items, in order.
constexpr std::int32_t kOutputKinds[] = {kReportPreview, kReportPrinter,         kReportEmail,  kReportHTMLFile,
                                         kReportTextFile, kReportSpreadsheetHTML, kReportWordHTML};

}  // namespace

std::int32_t PaymentRunOutputKind(std::int16_t item) {
  // Items count from 1 and the table from 0: item 2 reads kOutputKinds[1], the printer, while 0
  // and 8 fall back to the preview.
  return item >= 1 && std::size_t(item) <= std::size(kOutputKinds) ? kOutputKinds[item - 1] : kReportPreview;
}

bool PrintPaymentRun(const PaymentRunSettings& settings, std::int16_t form, std::int32_t kind,
                     const std::string& outputFile) {
  ReportDestination destination;
  destination.kind = kind;
  destination.outputFile = outputFile;
  std::string spool;
  // The destination points at a local, so the path must be used before this function returns. If
  // it is still empty after printing, there is no preview to show.
  destination.spoolPath = &spool;
  const bool printed = form == kSummary ? PrintPaymentSummary(settings, destination)
                                        : PrintPlainRemittances(settings, destination);
  if (printed && !spool.empty() && !ShowSpoolPreview(spool, form == kSummary ? "Payment Summary" : "Remittance Advice"))
    LogMessage("[INFO] the payment run's preview spool document is %s", spool.c_str());
  return printed;
}

CChqPreviewForm::CChqPreviewForm() = default;
CChqPreviewForm::~CChqPreviewForm() = default;

void CChqPreviewForm::SetRunSettings(PaymentRunSettings& settings) {
  mSettings = &settings;
  // The preview keeps a reference to these settings, so they must outlive it.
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
  // The space after \xA0 ends the hex escape; joined straight to "Date", the escape would take in
  // the D and the a as hex digits.
  SetTextString(T_TITLE, "Payments from Bank: " + mSettings->bankAccount + " (" + bank.description + ")\xC2\xA0 Date: " +
                             ShortDateText(mSettings->date));
  ForceButtonName(B_ACCEPT, mPreview->FinishTitle());
  // The forms designer's remittance layouts are not offered here: the plain remittance and
  // the summary are.
  for (std::int16_t item : {B_LAYOUT, B_CANCEL1, B_PIN}) HideItem(item);
  // The remittance layouts follow the plain forms.
  mLayouts = FormLayoutsOfKinds({MakeFourCharCode("REMT")});
  if (auto* forms = dynamic_cast<CPopup*>(GetPane(M_FORM)); forms && !mLayouts.empty()) {
    forms->AppendItems("(-");
    for (const std::string& layout : mLayouts) forms->AppendLiteralItem(LayoutDocumentName(layout));
  }
  SetPopupItem(M_FORM, kPlainRemittance);
  if (readOnly || DocumentHooks().IsReadOnly()) DisableItem(B_ACCEPT);
  if (!mPreview->BackAllowed()) DisableItem(B_BACK);
  return CForm::Before(parameter);
}

void CChqPreviewForm::PrintOne() {
  if (!mPreview || !mSettings) return;
  // Layout i sits at item i + 4: item 5 gives 1, while the plain items 1 and 2 give -3 and -2 and
  // go on to the plain forms below.
  const std::int16_t layout = std::int16_t(GetPopupItem(M_FORM) - kFirstLayoutItem);
  if (layout >= 0 && std::size_t(layout) < mLayouts.size()) {
    const std::int16_t output = GetPopupItem(M_OUTPUT);
    // Preset for the outputs a layout cannot take: those give kind -1, the print call is skipped
    // and this text is shown.
    std::string error = "A remittance layout prints to the preview, the printer or e-mail.";
    const std::int32_t kind = output == kOutputPreview   ? kFormOutputPreview
                              : output == kOutputPrinter ? kFormOutputPrinter
                              : output == kOutputEmail   ? kFormOutputEmail
                                                         : -1;
    if (kind >= 0 && PrintRemittanceLayout(*mSettings, mLayouts[std::size_t(layout)], kind, "", error)) {
      mPreview->NotePrinted();
    } else if (!error.empty()) {
      DoAlert("The remittances could not be printed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    }
    return;
  }
  const std::int32_t kind = PaymentRunOutputKind(GetPopupItem(M_OUTPUT));
  std::string file;
  // HTML and text ask for a path here; the spreadsheet and Word kinds go on with an empty one.
  // When no path is given nothing is printed, and nothing is noted as printed.
  if (kind == kReportHTMLFile || kind == kReportTextFile) {
    const bool html = kind == kReportHTMLFile;
    file = AskSaveFilePath("Save the payment run as", html ? "Remittances.html" : "Remittances.txt");
    if (file.empty()) return;
  }
  // Noted on success alone, because Finish chooses its question for an electronic run by it.
  if (PrintPaymentRun(*mSettings, GetPopupItem(M_FORM), kind, file)) mPreview->NotePrinted();
}

void CChqPreviewForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == B_PRINTONE) return PrintOne();
  if (item == B_BACK && mPreview && mPreview->BackAllowed()) {
    mPreview->Back();
    // The base class is called directly because Back has already handed the numbers back and
    // emptied the list.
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
  // Kept in a local so that the preview outlives CForm::Dispose: the cheque pane holds a reference
  // to it. It is destroyed on return.
  std::unique_ptr<CChqPreview> preview = std::move(mPreview);
  mList = nullptr;
  CForm::Dispose();
}

bool RunPaymentRunPreviewWindow(PaymentRunSettings& settings) {
  // While the window runs, scripts see the suppliers the run pays, in the run's order, and
  // the remittance e-mails' first message goes to the first of them. The payments are read
  // when asked: a confirmed cheque print can have removed some.
  PrintingWindowHooks hooks;
  // A payment whose supplier code finds no record is left out of the selection.
  hooks.selectNames = [&settings](CSelection& names) {
    names.Clear();
    for (const Owned<CTempChqInfo>& payment : settings.payments)
      if (Owned<CRecord> payee = FindRecordByText(kNameTable, NameFields::Code, payment->nameCode))
        names.AddRecordBySlot(std::int32_t(payee->Selection()->CurrentSlot()));
  };
  hooks.mailRecords = [&settings](std::uint32_t&, std::string& nameCode) {
    if (!settings.payments.empty()) nameCode = settings.payments.front()->nameCode;
  };
  // The hooks capture settings by reference, so they must not outlast them; this local ends with
  // the function, after the modal call has returned.
  const StPrintingWindowHooks lent(std::move(hooks));
  auto* form = new CChqPreviewForm;
  // Must come before the form runs: without a preview, Before aborts the opening.
  form->SetRunSettings(settings);
  // The window's preview holds the settings: it goes with this call, before they do.
  return RunModalFormInCall(form, kPaymentRunPreviewForm, &settings, nullptr);
}
