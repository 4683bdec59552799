// The form designer's files: reading and writing a layout, opening one (a recovered autosave
// copy opens untitled), Save and Save As.
#include "formdesign/fm_doc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "controls/goto_page.h"
#include "controls/icon_pane.h"
#include "controls/scroll_pane.h"
#include "dialogs/font_style_window.h"
#include "dialogs/form_test_window.h"
#include "dialogs/layout_form_window.h"
#include "documents/recent_documents.h"
#include "formdesign/cm_ruler.h"
#include "formdesign/designer_tasks.h"
#include "formdesign/fm_pane.h"
#include "formdesign/form_options_window.h"
#include "formdesign/image_options_window.h"
#include "formdesign/layout_names.h"
#include "formdesign/layout_thumbnail.h"
#include "formdesign/list_item_pane.h"
#include "formdesign/list_options_window.h"
#include "formdesign/visibility_window.h"
#include "forms/field_item.h"
#include "forms/form_layout_file.h"
#include "forms/list_item.h"
#include "forms/pict_item.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/calculation_dialog.h"
#include "foundation/gdiplus_image.h"
#include "output/printers.h"
#include "platform/ui_port.h"
#include "platform/window/drag_drop.h"
#include "platform/window/window_system.h"
#include "reports/plugin_install.h"
#include "storage/autosave.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/find_text.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace fs = std::filesystem;
namespace {

// Compares without regard to case by lowering only the name, so kPrefix must itself stay in lower
// case. "Recovered Autosave 2.invc" matches; "Recovered.invc", 14 characters against the prefix's
// 18, is turned away by the length test, which also keeps the loop inside the name.
bool StartsWithRecoveredAutosave(const std::string& name) {
  static const std::string kPrefix = "recovered autosave";
  if (name.size() < kPrefix.size()) return false;
  // The cast matters because tolower is undefined for negative values, which a plain char holds
  // for bytes above 127.
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  return true;
}

}  // namespace

// Reads into a local layout and moves it in only on success, so a failed read leaves the
// document's layout, kind and current section untouched.
bool CFMDoc::ReadLayout(const std::string& file) {
  Owned<CXDataFile> data(new CXDataFile(file.c_str()));
  FormLayout read;
  std::string error;
  if (!ReadFormLayout(*data, read, false, error)) {
    // The reader's own error text goes to the log; the user sees only the file's name and a
    // general message.
    LogMessage("%s", error.c_str());
    const std::string title = "Could not open the form \"" + fs::path(file).filename().string() + "\"";
    DoAlert(title.c_str(), "The file is not a form layout this program can read.", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return false;
  }
  // Keeps at least one section in the layout, so that currentSection, which counts from 1, always
  // has one to point at after a read.
  if (read.sections.empty()) read.sections.emplace_back();
  // A file that names no kind takes the kind the window was opened for; otherwise the file's kind
  // replaces the window's.
  if (read.fileType == 0) read.fileType = formType;
  formType = read.fileType;
  layout = std::move(read);
  currentSection = 1;
  // Must follow the move, since the sheet is read from the page set-up of the layout now in the
  // document.
  ReadPageRects();
  return true;
}

bool CFMDoc::OpenFile(const std::string& file) {
  if (!ReadLayout(file)) {
    // ReadLayout has already shown the alert, so the window closes without another message.
    closeDecided = true;
    Close(false);
    return false;
  }
  path = file;
  BuildSectionMenu();
  LayOutPage();
  FitFormToPage();
  // Comes after FitFormToPage, so a layout whose margins or size were just fitted still opens as
  // unmodified.
  modified = dirty = false;
  const std::string name = fs::path(file).filename().string();
  if (StartsWithRecoveredAutosave(name)) {
    // A recovered autosave opens untitled and changed: saving asks where to.
    path.clear();
    if (window) CWindow::SetTitle(window, "Recovered Autosaved Form");
    SetDirty();
  } else if (window) {
    CWindow::SetTitle(window, name);
  }
  // The mark is set after the branch above, so it shows what SetDirty left for a recovered copy.
  if (window) {
    CWindow::SetModifiedMark(window, modified);
    CWindow::Select(window);
  }
  if (pane) pane->BecomeTarget();
  SelectPendingObject();
  return true;
}

// Serves both real saves and autosaves: only a successful real save clears the modified state, and
// a failure is reported here, so callers just pass the false on.
bool CFMDoc::WriteLayout(CXDataFile& file, bool autosave) {
  layout.fileType = formType;
  const OSErr error = WriteFormLayout(file, layout);
  if (error != noErr) {
    ReportOSError(error);
    return false;
  }
  if (!autosave) {
    modified = dirty = false;
    if (window) CWindow::SetModifiedMark(window, false);
  }
  return true;
}

bool CFMDoc::Save() {
  // A layout in the standard folder is treated like an untitled one: Save asks for a place instead
  // of writing over it.
  if (path.empty() || IsInStandardPluginsFolder(path)) {
    EnsureCustomPluginsFolder();
    return AskSaveAs();
  }
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  // Has to be asked before WriteLayout replaces the contents that hold the signatures.
  const bool wasSigned = FormLayoutFileIsSigned(*file);
  const bool written = WriteLayout(*file, false);
  file.reset();
  // A saved layout is no longer signed: what it runs may have changed.
  if (written && wasSigned)
    ShowCoachTip("Existing signature(s) invalidated by saving changes. You will need to re-sign the form document", 0);
  // The print windows show the layout by its thumbnail.
  if (written) MakeLayoutThumbnail(path);
  return !modified;
}

bool CFMDoc::AskSaveAs() {
  // The stem drops only the last extension, and the kind's own is put back: with "invc",
  // "A.B.invc" is offered as "A.B.invc" and "Mine.txt" as "Mine.invc".
  std::string name = path.empty() ? "Untitled Form" : fs::path(path).stem().string();
  const std::string extension = FileTypeExtension(formType);
  if (!extension.empty()) name += "." + extension;
  std::string folder;
  if (EnsureCustomPluginsFolder()) folder = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  const std::string chosen = AskSaveFilePath("Save Form As:", name, folder);
  if (chosen.empty()) return false;
  return SaveToSpec(chosen);
}

bool CFMDoc::SaveToSpec(const std::string& file) {
  // The layout takes the new file only once it is written: a failed write keeps the old.
  Owned<CXDataFile> data(new CXDataFile(file.c_str()));
  if (!WriteLayout(*data, false)) return false;
  data.reset();
  // The print windows show the layout by its thumbnail.
  MakeLayoutThumbnail(file);
  path = file;
  if (window) CWindow::SetTitle(window, fs::path(file).filename().string());
  SaveRecentDocument(file);
  return true;
}
