/*
 * Opens, edits, saves and reverts window layout files, with one CFormsDoc for each open path.
 * OpenFormsDocument reads the file into the document before building the form, because
 * InstallListPane fills the pane from those items; the palette follows as a second window. From
 * then on the pane holds the current items, and SaveDocument gathers them, the palette's header
 * and the window's frame back into the file record before writing. Edits reach the document
 * through NotifyTask, which marks it modified until a save or revert succeeds. Dispose takes the
 * document off the open list and closes its palette.
 */
#include "ui/designer/forms_doc.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/process_state.h"
#include "scriptide/windows/form_idents.h"
#include "ui/designer/forms_pane.h"
#include "ui/designer/item_properties.h"
#include "ui/designer/palette.h"
#include "ui/designer/program_layouts.h"
#include "platform/ui_port.h"
#include "ui/framework/bartender.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/find_text.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

namespace fs = std::filesystem;

namespace {

// The open documents: OpenFormsDocument adds them and Dispose removes them. The process reset only
// empties the list and deletes no document.
std::vector<CFormsDoc*> sOpen;
const ProcessStateReset kReset([] { sOpen.clear(); });

constexpr std::int32_t kSave = 5, kSaveAs = 6, kRevert = 7, kFind = 3007, kFindAgain = 3028, kWriteItemHeader = 20001;
constexpr std::int16_t kItemHeaderFormID = 29293;  // the id the written header gives the form
constexpr FourCharCode kFormFileType = MakeFourCharCode("Form");

// A file that cannot be opened gives ok false. An empty one gives "" with ok still true, since
// inserting an empty buffer fails the string stream and not the input.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ok = bool(in);
  return bytes.str();
}

void ShowFileError(const std::string& what, const std::string& path, const std::string& reason) {
  RunAlertDialog((what + " \"" + fs::path(path).filename().string() + "\"").c_str(), reason.c_str(), 0, nullptr,
                 kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

// Paths are compared character for character, so two spellings of one file count as two documents.
CFormsDoc* FindFormsDocument(const std::string& path) {
  for (CFormsDoc* doc : sOpen)
    if (doc->path == path) return doc;
  return nullptr;
}

CFormsDoc* OpenFormsDocument(const std::string& path) {
  if (CFormsDoc* open = FindFormsDocument(path)) {
    if (open->window) CWindow::Select(open->window);
    return open;
  }
  bool read = false;
  const std::string bytes = ReadFile(path, read);
  auto* doc = new CFormsDoc;
  doc->path = path;
  std::string error;
  // The document joins the open list only after this succeeds, so on failure it can be deleted
  // without leaving an entry behind.
  if (!read || !ReadFormFile(bytes, doc->file, error)) {
    ShowFileError("Could not open the window layout", path, read ? error : "The file could not be read.");
    delete doc;
    return nullptr;
  }
  sOpen.push_back(doc);
  if (!doc->InitForm(kDesignerForm, nullptr, nullptr)) return nullptr;
  auto* palette = new CEditWindow;
  palette->doc = doc;
  // The document keeps the palette only when its form opens, so the other methods test it for
  // null.
  if (palette->InitForm(kPaletteForm, &doc->file.header, doc)) doc->palette = palette;
  if (doc->window) CWindow::Select(doc->window);
  if (doc->pane) doc->pane->BecomeTarget();
  LogMessage("opened window layout %s", path.c_str());
  return doc;
}

// The window takes the layout's own bounds at the UI scale, 200 becoming 300 at 1.5. Empty or
// inverted bounds leave the header's bounds as they came.
void CFormsDoc::AdjustHeader(FormHeader& header) {
  header.title = fs::path(path).stem().string();
  const FormRect& own = file.header.form.bounds;
  if (own.right > own.left && own.bottom > own.top) {
    const auto scaled = [this](std::int16_t v) { return std::int16_t(std::lround(v * scale)); };
    header.bounds = {scaled(own.left), scaled(own.top), scaled(own.right), scaled(own.bottom)};
  }
}

CPane* CFormsDoc::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != 1) return CForm::InstallListPane(spec, item);
  pane = new CFormsPane;
  Rect frame = spec.bounds;
  if (window) window->GetFrame(frame);
  pane->InitFormsPane(window, this, frame);
  // The scale must be set before Load, which computes the frames with it.
  pane->layout.scale = scale;
  pane->layout.Load(file.items);
  pane->ResetUndoBase();
  return pane;
}

// A null task skips the base class, which lets FindItem refresh the palette alone. The palette is
// refreshed on any call, but only kDesignerChanged marks the document, and the window's mark is
// set just on the first change.
void CFormsDoc::NotifyTask(CTask* task, std::int32_t a, std::int32_t b) {
  if (task) CDocumentForm::NotifyTask(task, a, b);
  if (palette) palette->ReflectSelection();
  if (a != kDesignerChanged) return;
  if (!modified && window) CWindow::SetModifiedMark(window, true);
  modified = dirty = true;
}

void CFormsDoc::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kSave) {
    SaveDocument();
    return;
  }
  switch (command) {
    case kDesignerEditItem: EditSelectedItem(); return;
    case kSaveAs: {
      // The dialog works on a copy; the document's path changes only through SaveDocumentTo.
      std::string chosen = path;
      Str255 prompt, name;
      StringToPStr("Name file", prompt);
      StringToPStr(fs::path(path).filename().string(), name);
      if (AskSavePath(chosen, prompt, name, &kFormFileType, 1)) SaveDocumentTo(chosen);
      return;
    }
    case kRevert:
      if (DoAlert("Revert document?", "Changes will be discarded", 0, nullptr, "Yes", "No", nullptr, 0) == 1) Revert();
      return;
    case kFind: case kFindAgain: FindItem(command == kFindAgain); return;
    case kWriteItemHeader: WriteItemHeader(); return;
    default: break;
  }
  CDocumentForm::DoCommand(command, a, b);
}

void CFormsDoc::UpdateMenus() {
  CDocumentForm::UpdateMenus();
  EnableMenuCommand(kSaveAs);
  if (modified) {
    EnableMenuCommand(kSave);
    EnableMenuCommand(kRevert);
  }
  SetMenuCommandText(kSave, "Save UI Form");
  SetMenuCommandText(kSaveAs, "Save UI Form As...");
  EnableMenuCommand(kFind);
  EnableMenuCommand(kWriteItemHeader);
  if (!SharedFindText().empty()) {
    EnableMenuCommand(kFindAgain);
    SetMenuCommandText(kFindAgain, "Find Again");
  }
}

void CFormsDoc::Accept() { SaveDocument(); }

bool CFormsDoc::EditSelectedItem() {
  if (!pane || pane->layout.CountSelected() != 1) return false;
  // This refers into the pane's vector, so no item may be added or removed while the properties
  // dialog is open.
  DesignerItem& item = pane->layout.items[std::size_t(pane->layout.FirstSelected())];
  // The dialog edits the item in place, so the old kind must be kept for the comparison below.
  const std::int16_t kindBefore = item.item.kind;
  if (!EditItemProperties(item.item, pane)) return false;
  // A static text made an edit text takes the field's frame, and back.
  const std::int32_t edge = std::int32_t(std::lround(2 * scale));
  // Kind 7 to 8 grows the frame on all four sides, and 8 to 7 shrinks it by the same. At scale 1.5
  // the edge is 3, so {10, 10, 100, 30} becomes {7, 7, 103, 33}.
  const std::int32_t grow = kindBefore == 7 && item.item.kind == 8 ? edge : kindBefore == 8 && item.item.kind == 7 ? -edge : 0;
  item.frame = {item.frame.left - grow, item.frame.top - grow, item.frame.right + grow, item.frame.bottom + grow};
  pane->PostChange();
  if (window) CWindow::Select(window);
  return true;
}

bool CFormsDoc::SaveDocument() {
  if (!pane) return false;
  DesignerHeader& header = file.header;
  header.present = true;
  // The palette writes first, so the bounds taken from the window below have the last word. Header
  // and items stay updated in memory even when the write fails.
  if (palette) palette->WriteHeader(header);
  if (window) {
    Rect r;
    window->GetFrame(r);
    window->ClientToDesktop(r);
    const auto unscaled = [this](std::int32_t v) { return std::int16_t(std::lround(v / scale)); };
    header.form.bounds = {unscaled(r.left), unscaled(r.top), unscaled(r.right), unscaled(r.bottom)};
  }
  file.items = pane->layout.Templates();
  const std::string bytes = WriteFormFile(header, file.items);
  // Written beside the file and renamed over it, so a failed write leaves the old file whole
  // (a link or device at the path is refused and left as it is).
  if (std::string refusal; !ToolkitBooks().WriteDestinationFile(path, bytes, refusal)) {
    ShowFileError("Could not save the window layout", path, refusal.empty() ? "The file could not be written." : refusal);
    return false;
  }
  // Reached only after a successful write: a failed save keeps the modified mark, and the layout
  // is neither registered nor installed.
  file.legacy = false;
  modified = dirty = false;
  if (window) CWindow::SetModifiedMark(window, false);
  RegisterSavedForm(path, header, file.items);
  InstallProgramLayouts();
  LogMessage("saved window layout %s", path.c_str());
  return true;
}

bool CFormsDoc::SaveDocumentTo(const std::string& newPath) {
  if (newPath.empty()) return false;
  const std::string old = path;
  // SaveDocument writes to and registers under path, so path is switched first and put back if the
  // save fails.
  path = newPath;
  if (!SaveDocument()) {
    path = old;
    return false;
  }
  if (window) CWindow::SetTitleFromFileSpec(window, path, false);
  return true;
}

bool CFormsDoc::Revert() {
  bool read = false;
  const std::string bytes = ReadFile(path, read);
  // Read into a separate record, so a failure leaves the current items, header and modified state
  // untouched.
  FormFile again;
  std::string error;
  if (!read || !ReadFormFile(bytes, again, error)) {
    ShowFileError("Could not revert the window layout", path, read ? error : "The file could not be read.");
    return false;
  }
  file = std::move(again);
  if (pane) {
    pane->layout.Load(file.items);
    pane->ResetUndoBase();
    pane->Refresh();
  }
  SetLastTask(nullptr);
  modified = dirty = false;
  if (window) CWindow::SetModifiedMark(window, false);
  if (palette) palette->ShowHeader(file.header);
  return true;
}

// Find Again uses the shared text without asking, and a declined dialog leaves the selection
// alone. A search that finds nothing clears the selection and beeps, except when headless.
void CFormsDoc::FindItem(bool again) {
  if (!pane) return;
  if (!again && !AskFindText(pane)) return;
  const int found = pane->layout.FindItem(SharedFindText());
  // The keys go on to the item found.
  if (window) {
    CWindow::Select(window);
    gWindowSystem->SetFocus(window->hwnd);
  }
  pane->BecomeTarget();
  pane->Refresh();
  if (found < 0 && !HeadlessFlag) SysBeep();
  NotifyTask(nullptr, kDesignerSelection, 0);
}

std::string CFormsDoc::WriteItemHeader() {
  if (!pane) return {};
  // Beside the layout: the project's own header in the Headers folder keeps the real id.
  const std::string folder = fs::path(path).parent_path().string();
  // The palette's values are taken first, because the header's form name also names the written
  // file: "Main" gives Main.h. An empty result means nothing was written.
  if (palette) palette->WriteHeader(file.header);
  if (!WriteItemIdentsHeader(folder, file.header, pane->layout.Templates(), kItemHeaderFormID)) {
    ShowFileError("Could not write the item header of", path, "The file could not be written.");
    return {};
  }
  const std::string written = (fs::path(folder) / (file.header.form.name + ".h")).string();
  LogMessage("wrote item header %s", written.c_str());
  return written;
}

void CFormsDoc::Dispose() {
  sOpen.erase(std::remove(sOpen.begin(), sOpen.end(), this), sOpen.end());
  pane = nullptr;
  // Both links are cut before Close, so that the closing palette cannot reach this document, nor
  // the document the palette.
  if (CEditWindow* own = palette) {
    palette = nullptr;
    own->doc = nullptr;
    own->closeDecided = true;
    own->Close(false);
  }
  CDocumentForm::Dispose();
}
