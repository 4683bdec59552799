/*
 * Shows one modal window over a ReportFormOptions and then prints the file those options name.
 * RunPrintReportForm owns the options, and the window reads and changes them through mOptions, so
 * they must outlive it. Setup puts the destination in the popup and After takes it back.
 * PrintReportForm turns the destination into a device and hands both to PrintLayoutFile.
 */
#include "printwin/print_report_form_window.h"

#include <memory>

#include "controls/popup.h"
#include "dialogs/layout_form_window.h"
#include "forms/form_group_file.h"
#include "forms/form_layout_file.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "dialogs/layout_preview_item.h"
#include "dialogs/list_print.h"
#include "output/printers.h"
#include "platform/ui_port.h"
#include "reports/report_file.h"
#include "selection/search_expression.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Where the pages went last, for the next opening of the window while the program runs.
std::int16_t sDestination = kReportFormToPreview;
const ProcessStateReset kReset([] { sDestination = kReportFormToPreview; });

CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// A value that is neither printer nor PDF becomes the preview, so an unexpected number still gives
// a usable kind.
std::int32_t OutputKind(std::int16_t destination) {
  switch (destination) {
    case kReportFormToPrinter: return kFormOutputPrinter;
    case kReportFormToPDF: return kFormOutputPDF;
    default: return kFormOutputPreview;
  }
}

}  // namespace

// The group reading comes first, and a file that reads as a group answers with its own comment
// even when that is empty. Only a failed group reading goes on to the layout.
std::string ReportFormHelp(const std::string& path) {
  if (path.empty()) return "";
  FormGroup group;
  if (ReadFormGroupFile(path, group)) return EvaluateSearchText(group.comment);
  FormLayout layout;
  std::string error;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (!ReadFormLayout(*file, layout, false, error)) return "";
  return EvaluateSearchText(layout.comment);
}

void CPrintReportForm::Setup(void* parameter) {
  mOptions = static_cast<ReportFormOptions*>(parameter);
  if (!mOptions) return;
  if (window) CWindow::SetTitle(window, "Print Form...");
  if (CPopup* where = Popup(*this, M_WHERE)) where->SetValue(mOptions->destination);
  mGroup = IsFormGroupFile(mOptions->path);
  // ShowLayoutButton renames the button only when this flag changes, so it has to match the label
  // the form starts with.
  mShowsEdit = false;
  ShowLayoutButton();
  ItemHit(0);
}

// A group answers without looking at the keyboard, and a headless run never asks the port for the
// key.
bool CPrintReportForm::EditsTheFile() const {
  return mGroup || (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl));
}

void CPrintReportForm::ShowLayoutButton() {
  // A Form Group has no page of its own: its button edits the group, as Ctrl makes it do.
  const bool edit = EditsTheFile();
  // Dawdle calls this repeatedly; leaving here avoids renaming the button when nothing changed.
  if (edit == mShowsEdit) return;
  mShowsEdit = edit;
  ForceButtonName(B_LAYOUT, edit ? "Edit" : "Layout...");
}

void CPrintReportForm::Dawdle(std::uint32_t&) { ShowLayoutButton(); }

void CPrintReportForm::ShowLayout() {
  const std::string path = mOptions ? mOptions->path : "";
  SetTextString(T_HELP, ReportFormHelp(path));
  if (mGroup) return HideItem(P_PAGE);
  ShowLayoutPreview(*this, P_PAGE, path);
}

void CPrintReportForm::ItemHit(std::int16_t item) {
  // Item 0 is no control: Setup sends it to fill in the help text and page.
  if (item == 0) return ShowLayout();
  if (item == B_LAYOUT) {
    const std::string path = mOptions ? mOptions->path : "";
    if (path.empty() || !EditsTheFile()) return ChangeLayoutPage(path);
    // Editing the form itself: it opens in its own window and this one closes.
    if (!IsLayoutSignedForUser()) return;
    // The file is only queued here, and the window then closes as cancelled, so RunPrintReportForm
    // stops before printing.
    QueueFileToOpen(path);
    return CancelAndClose();
  }
  CForm::ItemHit(item);
}

void CPrintReportForm::After() {
  if (mOptions)
    if (CPopup* where = Popup(*this, M_WHERE)) mOptions->destination = where->GetValue();
  if (window) window->Hide();
  CForm::After();
}

bool PrintReportForm(ReportFormOptions& options, std::string& error) {
  error.clear();
  const std::int32_t kind = OutputKind(options.destination);
  // Declared before the printer, so it is destroyed after it; PrintLayoutFile gets only a bare
  // pointer.
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kind);
  if (!device) {
    error = "the form cannot be printed there";
    return false;
  }
  if (kind == kFormOutputPDF) device->outputFile = options.output;
  // A form without records: its pages print once (a Form Group's members one after another).
  Owned<CFormPrinter> printer(MakeFormPrinter(kFormLayoutType));
  if (!printer) return false;
  printer->Init();
  printer->singleSheet = true;
  const std::string none;
  return PrintLayoutFile(*printer, options.path, nullptr, &none, kind, false, device.get(), error);
}

bool RunPrintReportForm(const std::string& path) {
  ReportFormOptions options;
  options.path = path;
  options.destination = sDestination;
  if (!RunModalForm(new CPrintReportForm, kPrintReportFormForm, &options, nullptr)) return false;
  // Kept before the PDF name is asked for, so cancelling that question still leaves PDF as the
  // next opening's choice.
  sDestination = options.destination;
  if (options.destination == kReportFormToPDF) {
    options.output = AskPdfPath(LayoutDocumentName(path));
    if (options.output.empty()) return false;
  }
  std::string error;
  if (!PrintReportForm(options, error)) {
    // An empty error means there is nothing to tell the user, as after a cancelled question.
    if (!error.empty())
      DoAlert("The form could not be printed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (options.destination == kReportFormToPDF && SaveDialogsAvailable()) ShowPdfWritten(options.output);
  return true;
}
