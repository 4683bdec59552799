/*
 * Asks the user how a list should print and carries the answer into a print request. A choice
 * record goes into the modal form, which shows only the options that apply and writes the answers
 * back; these then become the request's destination, flags and file name. AskAndPrintList frames
 * this by loading the kept options first, and saving them only after the user has confirmed in a
 * window. A run without windows skips the form and the saving, and prints to a PDF.
 */
#include "dialogs/list_print_window.h"

#include <algorithm>

#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "output/printers.h"
#include "output/print_options.h"
#include "reports/report_device.h"
#include "server/document_files.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kToPreview = 1, kToPrinter = 2, kToPDF = 3;

// Null when the form has no such item or it is not a popup, so callers test the result.
CPopup* Where(CForm& form) { return dynamic_cast<CPopup*>(form.GetPane(CListPrintForm::M_WHERE)); }

std::int32_t ReportDestination(std::int16_t where) {
  switch (where) {
    case kToPrinter: return kReportPrinter;
    case kToPDF: return kReportPDF;
    default: return kReportPreview;
  }
}

}  // namespace

void CListPrintForm::Setup(void* parameter) {
  mChoice = static_cast<ListPrintChoice*>(parameter);
  if (!mChoice) return;
  if (CPopup* where = Where(*this)) where->SetValue(mChoice->destination);
  // Highlighted rows only is a choice while some rows, not all, are highlighted.
  const bool some = mChoice->highlighted > 0 && mChoice->highlighted < mChoice->listed;
  // With 3 of 10 rows highlighted the box is shown; with 0 or 10 of 10 it is hidden and the text
  // reads "10 records in list".
  some ? SetChecked(C_HIGHLIGHT, mChoice->highlightedOnly) : HideItem(C_HIGHLIGHT);
  SetTextString(T_HIGHLIGHTED, PrintedRecordsText(some ? mChoice->highlighted : 0, mChoice->listed));
  if (mChoice->sortTitle.empty()) {
    HideItem(C_SUBTOTAL);
  } else {
    SetTextString(C_SUBTOTAL, "Subtotal by " + mChoice->sortTitle);
    SetChecked(C_SUBTOTAL, mChoice->subtotal);
  }
}

void CListPrintForm::After() {
  if (mChoice) {
    // The same test as in Setup, so that a box hidden there cannot count as ticked. The answers
    // are written back before the window is hidden.
    const bool some = mChoice->highlighted > 0 && mChoice->highlighted < mChoice->listed;
    mChoice->highlightedOnly = some && IsSet(C_HIGHLIGHT);
    mChoice->subtotal = !mChoice->sortTitle.empty() && IsSet(C_SUBTOTAL);
    if (CPopup* where = Where(*this)) mChoice->destination = where->GetValue();
  }
  if (window) window->Hide();
  CForm::After();
}

CPrintOptions LoadListPrintOptions(std::int16_t id) {
  CPrintOptions options;
  if (CXDataFile* file = GetDocumentResourceFile()) options.Load(file, id);
  return options;
}

void SaveListPrintOptions(CPrintOptions& options, std::int16_t id) {
  if (CXDataFile* file = GetDocumentResourceFile()) options.Save(file, id);
}

// The inverse of ReportDestination for the three places; any other stored destination opens the
// window on the preview.
std::int16_t ListPrintPlace(std::int32_t destination) {
  switch (destination) {
    case kReportPrinter: return kToPrinter;
    case kReportPDF: return kToPDF;
    default: return kToPreview;
  }
}

bool AskAndPrintList(CListPane& list) {
  const std::int16_t id = list.GetPrintOptionsID();
  CPrintOptions options = LoadListPrintOptions(id);
  // Which rows and the subtotal are chosen afresh each time; the place and page are kept.
  options.listFlags &= ~(kPrintHighlightedOnlyFlag | kPrintSubtotalFlag);
  ListPrintChoice choice;
  choice.destination = ListPrintPlace(options.destination);
  choice.highlighted = list.selection.Count();
  choice.listed = list.Rows();
  const std::int16_t sort = list.SortColumn();
  // The title stays empty without a valid sort column, and the form hides the subtotal box on an
  // empty title.
  if (sort >= 0 && sort < static_cast<std::int16_t>(list.columns.columns.size())) choice.sortTitle = list.SortColumnTitle();
  choice.highlightedOnly = choice.highlighted > 0;
  ListPrintRequest request;
  request.title = list.ReportTitle();
  // The same condition by which AskListPrint decides to open the window, so defaults taken without
  // one do not overwrite the user's kept options.
  const bool asked = !HeadlessFlag && gWindowSystem;
  if (!AskListPrint(choice, request)) return false;
  options.title = request.title;
  if (asked) {
    options.destination = request.destination;
    if (request.highlightedOnly) options.listFlags |= kPrintHighlightedOnlyFlag;
    if (request.subtotal) options.listFlags |= kPrintSubtotalFlag;
    SaveListPrintOptions(options, id);
  }
  // The request only points at options, which must therefore live until PrintList returns.
  request.options = &options;
  const std::string written = PrintList(list, request);
  return FinishListPrint(choice, written);
}

bool AskListPrint(ListPrintChoice& choice, ListPrintRequest& request) {
  if (HeadlessFlag || !gWindowSystem) {
    // The request's destination is already a PDF by default and its file name stays empty, so
    // PrintList picks the default path.
    request.highlightedOnly = choice.highlighted > 0 && choice.highlighted < choice.listed;
    choice.destination = kToPDF;
    return true;
  }
  if (!RunModalFormInCall(new CListPrintForm, kListPrintForm, &choice, nullptr)) return false;
  request.highlightedOnly = choice.highlightedOnly;
  request.subtotal = choice.subtotal;
  request.destination = ReportDestination(choice.destination);
  if (choice.destination == kToPDF) {
    // The caller must have set request.title, which gives the proposed file name. Cancelling here
    // cancels the whole print, before any options are saved.
    request.outputFile = AskPdfPath(request.title);
    if (request.outputFile.empty()) return false;
  }
  return true;
}

bool FinishListPrint(const ListPrintChoice& choice, const std::string& written) {
  if (choice.destination == kToPDF && !written.empty() && !HeadlessFlag && gWindowSystem && SaveDialogsAvailable())
    ShowPdfWritten(written);
  // Only a PDF is judged by its file name; the request names no file for the preview or the
  // printer, so those answer true.
  return choice.destination != kToPDF || !written.empty();
}
