/*
 * Moves the choices for a test print from a caller's FormTestOptions into the window's items and
 * back, then turns them into one print. Setup fills the items, ItemHit enables or disables those
 * that depend on a choice, and After writes the items back, so the options must outlive the modal
 * run. TestPrintLayout reads the result, maps the chosen name to its path and prints with sample
 * records or without. Two file-level variables carry the last choice from After to the next Setup
 * and to TestPrintLayout.
 */
#include "dialogs/form_test_window.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "controls/popup.h"
#include "controls/static_text.h"
#include "dialogs/form_errors_window.h"
#include "documents/document_open.h"
#include "forms/form_layout.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "records/selection.h"
#include "reports/api_form.h"
#include "reports/report_file.h"
#include "script/builtins/text_builtins.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"

namespace {

// Items of the window.
constexpr std::int16_t kTitle = 2, kDate = 3, kPageNumbers = 4, kWhere = 7, kLayoutName = 10, kMessage = 11;
// Items 12, 13 and 15 are the choices sRemembered can hold; 14 lies between them but is an option
// of its own, so After lists the three one by one.
constexpr std::int16_t kWithData = 12, kFormulas = 13, kOnlyOne = 14, kLabelsOnly = 15, kChooseForm = 16;
constexpr std::int16_t kEmailLine = 3;
constexpr std::int16_t kPreviewLine = 1, kPrinterLine = 2;

std::int16_t sRemembered = kWithData;
// Kept apart from sRemembered: when Setup falls back to 15 for want of a document this stays as it
// was, and until After runs again a window opened with a document can still start on 12.
bool sUseData = true;

const ProcessStateReset kReset([] {
  sRemembered = kWithData;
  sUseData = true;
});

CControl* ControlAt(const CForm& form, std::int16_t item) { return dynamic_cast<CControl*>(form.GetPane(item)); }

void Enable(const CForm& form, std::int16_t item, bool on) {
  if (CPane* pane = form.GetPane(item)) on ? pane->EnableAll() : pane->DisableAll();
}

bool Checked(const CForm& form, std::int16_t item) {
  CControl* control = ControlAt(form, item);
  return control && control->GetValue() != 0;
}

void SetText(const CForm& form, std::int16_t item, const std::string& text) {
  if (auto* pane = dynamic_cast<CXStaticText*>(form.GetPane(item))) pane->SetText(text);
}

bool DocumentOpen() { return LocalDocumentIsOpen(); }

}  // namespace

std::int16_t RememberedFormTestChoice() { return sRemembered; }

bool FormTestUsesData() { return sUseData; }

// Starts from the remembered choice, and with null options stops there. With a document open
// sUseData outranks sRemembered; without one, a remembered 12 becomes 15 first, so the window does
// not open on a choice it has just disabled.
void CFormTest::Setup(void* parameter) {
  mOptions = static_cast<FormTestOptions*>(parameter);
  const bool open = DocumentOpen();
  if (sRemembered == kWithData && !open) sRemembered = kLabelsOnly;
  SetChecked(sUseData && open ? kWithData : sRemembered, true);
  Enable(*this, kWithData, open);
  Enable(*this, kOnlyOne, sUseData && open);
  if (!mOptions) return;
  SetChecked(kOnlyOne, mOptions->flags & FormTestOptions::kStopAfterOnePage);
  SetChecked(kTitle, mOptions->title);
  SetChecked(kDate, mOptions->date);
  SetChecked(kPageNumbers, mOptions->pageNumbers);
  if (auto* where = dynamic_cast<CPopup*>(GetPane(kWhere))) where->SetValue(mOptions->destination);
  if (auto* forms = dynamic_cast<CPopup*>(GetPane(kChooseForm))) {
    for (const std::string& name : mOptions->layouts) forms->AppendItems(name);
    forms->SetValue(1);
  }
  SetText(*this, kLayoutName, mOptions->layouts.empty() ? std::string() : mOptions->layouts.front());
  SetText(*this, kMessage, mOptions->message);
  EnableDestinationItems(true);
}

bool CFormTest::Before(void* parameter) {
  const bool verdict = CForm::Before(parameter);
  if (mOptions) SetChecked(kOnlyOne, mOptions->flags & FormTestOptions::kStopAfterOnePage);
  // Item 0 matches no branch of this class's ItemHit, so only CForm::ItemHit acts on it.
  ItemHit(0);
  return verdict;
}

void CFormTest::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kWithData) {
    Enable(*this, kOnlyOne, true);
    Enable(*this, kMessage, true);
  } else if (item == kFormulas) {
    Enable(*this, kOnlyOne, false);
    Enable(*this, kMessage, false);
  } else if (item == kChooseForm) {
    // The chosen layout is shown by name; the popup keeps "Email" out as before.
    if (auto* forms = dynamic_cast<CPopup*>(GetPane(kChooseForm))) SetText(*this, kLayoutName, forms->ValueText());
    EnableDestinationItems(true);
  }
}

void CFormTest::EnableDestinationItems(bool on) {
  for (std::int16_t item : {kTitle, kDate, kPageNumbers, kWhere}) Enable(*this, item, on);
  if (auto* where = dynamic_cast<CPopup*>(GetPane(kWhere))) where->DisableItem(kEmailLine);
}

void CFormTest::After() {
  if (mOptions) {
    // The flags are built anew, so bits set by the caller are not kept. Checked looks at the value
    // and not at whether the item is enabled: a ticked 14 still gives 0x01 while greyed, and with
    // 15 chosen as well the result is 0x03.
    mOptions->flags = std::uint16_t((Checked(*this, kOnlyOne) ? FormTestOptions::kStopAfterOnePage : 0) |
                                    (Checked(*this, kLabelsOnly) ? FormTestOptions::kLabelsWithoutData : 0));
    mOptions->formulaListing = Checked(*this, kFormulas);
    mOptions->title = Checked(*this, kTitle);
    mOptions->date = Checked(*this, kDate);
    mOptions->pageNumbers = Checked(*this, kPageNumbers);
    if (auto* where = dynamic_cast<CPopup*>(GetPane(kWhere))) mOptions->destination = where->GetValue();
    if (auto* forms = dynamic_cast<CPopup*>(GetPane(kChooseForm))) mOptions->chosen = forms->ValueText();
  }
  for (std::int16_t item : {kWithData, kFormulas, kLabelsOnly})
    if (Checked(*this, item)) sRemembered = item;
  sUseData = Checked(*this, kWithData);
  if (window) window->Hide();
  CForm::After();
}

bool RunFormTest(FormTestOptions& options) { return RunModalForm(new CFormTest, kFormTestForm, &options, nullptr); }

std::vector<std::string> FormLayoutFiles() {
  SetUpPlugInFolders();  // the folders' values as they stand now, as a form run takes them
  std::vector<std::string> paths;
  for (PlugInFolder which : {PlugInFolder::CustomForms, PlugInFolder::StandardForms}) {
    const std::string folder = PlugInFolderSpec(which).GetPathString();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (!entry.is_regular_file(error)) continue;
      // The extension carries its dot: ".invc" is looked up as "invc", and a name with no
      // extension, or with just a dot at its end, is passed over before the look-up.
      const std::string extension = entry.path().extension().string();
      if (extension.size() > 1 && FileTypeFromExtension(extension.substr(1)) != 0) found.push_back(entry.path().string());
    }
    // Directory order is unspecified, so the paths are sorted, but within one folder only: a
    // custom "z" still comes before a standard "a".
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
  }
  return paths;
}

// Works with file names in the window and with paths afterwards. An empty list still opens the
// window, but then no candidate can match and an accepted run ends with the log message.
bool TestPrintLayout(const std::vector<std::string>& paths) {
  FormTestOptions options;
  for (const std::string& path : paths) options.layouts.push_back(std::filesystem::path(path).filename().string());
  if (!RunFormTest(options)) return false;
  std::string path;
  for (const std::string& candidate : paths)
    if (std::filesystem::path(candidate).filename().string() == options.chosen) path = candidate;
  if (path.empty()) {
    LogMessage("[ERROR] no form layout was chosen to test");
    return false;
  }
  // The popup has further lines besides these two; they are refused here, before a printer is
  // made.
  if (options.destination != kPreviewLine && options.destination != kPrinterLine) {
    LogMessage("[ERROR] a form layout prints to the preview or the printer only");
    return false;
  }
  CFileSpec spec;
  spec.SetPath(path.c_str());
  const FourCharCode type = FileTypeFromExtension(spec.GetExtension());
  // With data: the document's records (the first page only when asked); without: the
  // layout once, one sheet, by the printer of forms without records.
  std::unique_ptr<CSelection> records;
  // After has just written sUseData, so this asks about the window that closed a moment ago. From
  // here on a null selection means printing without records: it picks the printer and forces a
  // single sheet.
  if (FormTestUsesData() && !options.formulaListing) records.reset(MakeSampleSelection(type));
  Owned<CFormPrinter> printer(MakeFormPrinter(records ? type : kFormLayoutType));
  if (!printer) return false;
  printer->Init();
  printer->singleSheet = !records || (options.flags & FormTestOptions::kStopAfterOnePage);
  // The preview opens in the preview window.
  std::string error;
  const StInlineEmbeddedErrors shownInPlace(false);  // a test print shows what failed where it stands
  const bool printed =
      PrintLayoutFile(*printer, path, records.get(), &options.message,
                      options.destination == kPreviewLine ? kFormOutputPreview : kFormOutputPrinter, false, nullptr, error);
  // A failed print does not return early, because the errors gathered in the printer are still to
  // be listed.
  if (!printed) LogMessage("[ERROR] the test print of %s failed: %s", path.c_str(), error.c_str());
  // The calculations it could not evaluate, each row leading to its object.
  ShowFormErrors({printer->errors, LayoutDocumentName(path), path, nullptr});
  return printed;
}
