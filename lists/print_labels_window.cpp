/*
 * Prints the records of a list on a form or label layout that suits their table. RunPrintLabels
 * maps the table to a layout kind, collects the layouts of that kind and lends a
 * TransactionFormOptions to the window, whose After writes the answers back. Only then is a PDF
 * path asked for and the chosen selection printed. The document remembers the layout per table by
 * its file name.
 */
#include "lists/print_labels_window.h"

#include <filesystem>
#include <vector>

#include "controls/popup.h"
#include "dialogs/layout_form_window.h"
#include "forms/form_layout_file.h"
#include "dialogs/file_list.h"
#include "dialogs/layout_preview_item.h"
#include "dialogs/list_print.h"
#include "dialogs/rec_list.h"
#include "output/printers.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/run/report_settings.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Message 185 "There are no suitable forms installed in the ^6 folder."
constexpr int kNoSuitableFormsMessage = 185;

CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// What the layout says of itself (its comment), for the help line under the form popup.
std::string LayoutHelp(const std::string& path) {
  if (path.empty()) return "";
  FormLayout layout;
  std::string error;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  return ReadFormLayout(*file, layout, false, error) ? layout.comment : std::string();
}

}  // namespace

// On false, kind is left as the caller passed it, so it must not be used then.
bool LabelsKindOfTable(std::int32_t table, LabelsKind& kind) {
  switch (table) {
    case kNameTable: kind = {MakeFourCharCode("STMT"), 205}; return true;
    case kProductTable: kind = {MakeFourCharCode("PROD"), 206}; return true;
    case kJobTable: kind = {MakeFourCharCode("JOB_"), 207}; return true;
    case kAssetTable: kind = {MakeFourCharCode("ASST"), 210}; return true;
    default: return false;
  }
}

void CPrintLabels::Setup(void* parameter) {
  mOptions = static_cast<TransactionFormOptions*>(parameter);
  if (!mOptions) return;
  if (window) CWindow::SetTitle(window, "Print Forms/Labels...");
  if (CPopup* forms = Popup(*this, M_FORM)) {
    // Holds the same names in the same order as the popup, so that the result of the lookup can
    // serve as a popup value. Results below 1 become 1, the first layout.
    std::vector<std::string> texts;
    for (const std::string& path : mOptions->layouts) {
      forms->AppendLiteralItem(FileName(path));
      texts.push_back(FileName(path));
    }
    // The layout the document remembers for the table, else the first.
    forms->SetValue(std::max<std::int16_t>(1, FindDocumentPopupChoice(texts, mOptions->remembered)));
  }
  if (CPopup* where = Popup(*this, M_WHERE)) where->SetValue(mOptions->destination);
  SetTextString(E_MESSAGE, mOptions->message);
  // The highlight option shows when the list has highlighted records besides the others.
  const bool option = mOptions->highlighted > 0 && mOptions->listed > 0;
  option ? SetChecked(C_HIGHLIGHT, mOptions->highlightedOnly) : HideItem(C_HIGHLIGHT);
  SetTextString(T_HIGHLIGHTED, PrintedRecordsText(option ? mOptions->highlighted : 0,
                                                  option ? mOptions->listed
                                                         : std::max(mOptions->highlighted, mOptions->listed)));
  // Fills the help line and the preview for the layout preselected above, which no user action has
  // reported yet.
  ItemHit(0);
}

void CPrintLabels::ItemHit(std::int16_t item) {
  // The layout button and the form popup are handled completely here; other items go on to CForm.
  if (item == B_LAYOUT) return ChangeLayoutPage(ChosenPath());
  if (item == 0 || item == M_FORM) {
    SetTextString(T_HELP, LayoutHelp(ChosenPath()));
    return ShowLayoutPreview(*this, P_PAGE, ChosenPath());
  }
  CForm::ItemHit(item);
}

// Popup values start at 1: with two layouts, value 2 gives layouts[1], while 0 and 3 give an empty
// path. Missing options or a missing popup also give an empty path.
std::string CPrintLabels::ChosenPath() {
  const std::int16_t chosen = mOptions && Popup(*this, M_FORM) ? Popup(*this, M_FORM)->GetValue() : 0;
  return mOptions && chosen >= 1 && std::size_t(chosen) <= mOptions->layouts.size()
             ? mOptions->layouts[std::size_t(chosen - 1)]
             : "";
}

void CPrintLabels::After() {
  if (mOptions) {
    // The checkbox counts only when Setup showed it, that is with both counts above zero. In the
    // other cases the flag is set without asking it.
    mOptions->highlightedOnly = mOptions->highlighted == 0 || mOptions->listed == 0 || IsSet(C_HIGHLIGHT);
    mOptions->message = GetTextString(E_MESSAGE);
    if (CPopup* where = Popup(*this, M_WHERE)) mOptions->destination = where->GetValue();
    mOptions->chosen = ChosenPath();
    // The file name is saved and not the path, matching the names Setup looks up. An empty choice
    // is not saved and leaves the remembered one alone.
    if (!mOptions->chosen.empty()) SaveDocumentPopupChoice(FileName(mOptions->chosen), mOptions->remembered);
  }
  if (window) window->Hide();
  CForm::After();
}

bool RunPrintLabels(CSelection& highlighted, CSelection* listed) {
  LabelsKind kind;
  if (!LabelsKindOfTable(highlighted.TableNumber(), kind)) return false;
  // Lives on the stack of this call; the window only points to it and has finished with it when
  // RunModalForm returns.
  TransactionFormOptions options;
  options.remembered = kind.rememberedId;
  options.layouts = FormLayoutsOfKinds({kind.layoutType});
  if (options.layouts.empty()) {
    ErrorAlert(2, kNoSuitableFormsMessage);
    return false;
  }
  options.highlighted = highlighted.Count();
  options.listed = listed ? listed->Count() : 0;
  if (!RunModalForm(new CPrintLabels, kPrintLabelsForm, &options, nullptr)) return false;
  // The path is asked for after the window has closed, because the name offered comes from the
  // chosen layout: "B Tags.prod" offers "B Tags". Cancelling the save dialog cancels the print,
  // though the layout choice has been saved by then.
  if (options.destination == kTransactionFormsToPDF) {
    options.title = std::filesystem::path(options.chosen).stem().string();
    options.output = AskPdfPath(options.title);
    if (options.output.empty()) return false;
  }
  CSelection& records = options.highlightedOnly || !listed ? highlighted : *listed;
  if (!PrintChosenForms(options, records)) return false;
  // Comes after the print has succeeded, so the PDF is shown only once it is written.
  if (options.destination == kTransactionFormsToPDF && SaveDialogsAvailable()) ShowPdfWritten(options.output);
  return true;
}

bool PrintHighlightedLabels(CFileList& list) {
  // frameOwner is tested before it is followed. An empty highlight stops here, before a window
  // opens.
  if (!list.frameOwner || list.frameOwner->list->selection.Count() == 0 || !list.Record()) return false;
  // The clone is owned here and lives through both the window and the print, as RunPrintLabels
  // only borrows it.
  Owned<CSelection> chosen(list.HighlightedClone());
  return RunPrintLabels(*chosen, list.Record()->Selection());
}
