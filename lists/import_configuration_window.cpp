/*
 * Runs the modal window that matches the columns of a text source to a table's fields, then
 * imports the source. RunImportConfiguration builds the ImportConfiguration that holds the state,
 * and Before fills the controls from it. ItemHit passes each change to it, and Refresh rebuilds
 * both panes from it, so the panes hold only copies. After saves the map as the table's map before
 * starting the import, which reads it from there.
 */
#include "lists/import_configuration_window.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "controls/popup.h"
#include "lists/edit_cell_list.h"
#include "lists/import_configuration.h"
#include "lists/import_options_window.h"
#include "lists/import_progress_window.h"
#include "lists/import_use_value_window.h"
#include "lists/import_two_step.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "storage/schema.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/view.h"

namespace {

// The rows of a pane; nothing is edited in them, so Return and Enter press the window's
// default button as they do from any other item. A double click on a cell calls
// onDoubleClick.
class CImportPaneList : public CEditCList {
 public:
  bool IsCellEditable(CellRef) override { return false; }
  void Return() override {
    if (form) form->HitDefaultButton();
  }
  bool DoClick(Point point, const CMachineEvent& event) override {
    // The cell is found before the list handles the click, so nothing the list does in response
    // can change which cell was meant.
    const CellRef cell = CellAt(point);
    const bool handled = CEditCList::DoClick(point, event);
    // The row check drops double clicks outside the filled rows, and the callback runs only after
    // the list has finished with the click.
    if (gClickCount >= 2 && onDoubleClick && cell.row >= 0 && cell.row < rowCount) onDoubleClick(cell);
    return handled;
  }
  std::function<void(CellRef)> onDoubleClick;
};

// The map pane's column of the values used in place of columns.
constexpr std::int32_t kUseValueColumn = 2;

struct ImportCommand {
  std::int32_t command;
  std::int16_t table;
};
constexpr ImportCommand kImportCommands[] = {{6403, kTransactionTable}, {6404, kNameTable},   {6405, kProductTable},
                                             {6408, kJobSheetTable},    {6409, kJobTable},    {6410, kPaymentsTable},
                                             {6414, kAssetTable}};

// Gives an empty string for a table without a descriptor or name.
std::string TableName(std::int16_t table) {
  const TableDescriptor* descriptor = SchemaTable(table);
  return descriptor && descriptor->name ? PStrToString(descriptor->name) : std::string();
}

}  // namespace

// Builds the source and map panes and leaves every other list to the base class. Their rows mirror
// the configuration, so the user cannot add lines.
CPane* CConfigImport::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_SOURCE && item != L_DEST) return CForm::InstallListPane(spec, item);
  auto* list = new CImportPaneList;
  list->canAddLines = false;
  list->SetupEditList(window, this, this, this, spec.bounds,
                      item == L_SOURCE ? MakeGridColumns({{"", 30}, {"Source Field", 160}, {"", 163}})
                                       : MakeGridColumns({{"", 17}, {"Destination Field", 120}, {"Use Value", 120}}),
                      2, 0, item);
  (item == L_SOURCE ? mSource : mMap) = list;
  if (item == L_DEST)
    list->onDoubleClick = [this](CellRef cell) {
      if (cell.column == kUseValueColumn) OpenUseValue(cell.row);
    };
  return list;
}

// The parameter is the caller's ImportConfiguration; the form keeps only the pointer, so the
// object must outlive it. A null parameter gives a bare form, which is why the other methods test
// mConfig.
bool CConfigImport::Before(void* parameter) {
  mConfig = static_cast<ImportConfiguration*>(parameter);
  if (!mConfig) return CForm::Before(parameter);
  SetTextString(T_TABLE, "Fields to be imported into\r\xE2\x80\x9C" + TableName(mConfig->Table()) + "\xE2\x80\x9D");
  SetTextString(T_SRCNAME, "\xE2\x80\x9C" + mConfig->Source().Name() + "\xE2\x80\x9D");
  if (auto* kind = dynamic_cast<CPopup*>(GetPane(M_KIND))) {
    kind->DeleteAllItems();
    // The order matters: an item's position is the format number, so the third item, commas, is
    // format 3. ItemHit hands the chosen position straight to SetFormat.
    kind->AppendItems("Tab-delimited;Tabs with field names;Comma-delimited;Merge file");
  }
  SetPopupItem(M_KIND, mConfig->Format());
  SetChecked(C_SKIP, mConfig->SkipBadRecords());
  if (!HasImportOptionsWindow(mConfig->Table())) HideItem(B_OPTION);
  const bool built = CForm::Before(parameter);
  Refresh();
  return built;
}

// Replaces all lines of both panes. Row n of the map pane shows entry n of the map, and
// OpenUseValue relies on that when a row is double-clicked.
void CConfigImport::Refresh() {
  if (!mConfig) return;
  SetTextString(T_RECNUM, "Record " + std::to_string(mConfig->RecordNumber()));
  mConfig->AtFirst() ? DisableItem(B_PREV) : EnableItem(B_PREV);
  mConfig->AtLast() ? DisableItem(B_NEXT) : EnableItem(B_NEXT);
  if (mSource) {
    std::vector<std::unique_ptr<CEditLine>> lines;
    for (const ImportSourceRow& row : mConfig->SourceRows()) {
      auto line = std::make_unique<CEditLine>();
      line->SetText(0, row.number);
      line->SetText(1, row.name);
      line->SetText(2, row.text);
      lines.push_back(std::move(line));
    }
    mSource->SetLines(std::move(lines));
  }
  if (mMap) {
    std::vector<std::unique_ptr<CEditLine>> lines;
    for (const ImportMapRow& row : mConfig->MapRows()) {
      auto line = std::make_unique<CEditLine>();
      line->SetText(0, row.takesColumn ? "\xE2\x86\x92" : "");
      line->SetText(1, row.field);
      line->SetText(2, row.value);
      lines.push_back(std::move(line));
    }
    mMap->SetLines(std::move(lines));
  }
}

// Cases that break redraw the panes at the end; those that return either changed nothing shown
// here or did their own work.
void CConfigImport::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mConfig) return;
  switch (item) {
    case B_PREV:
      mConfig->Previous();
      break;
    case B_NEXT:
      mConfig->Next();
      // Warns once and not at each uneven record: if the first record has 5 columns and the third
      // has 4, stepping to the third warns and later ones stay quiet. Choosing a format or loading
      // a map arms the warning again.
      if (mConfig->ColumnsDiffer() && !mWarned) {
        mWarned = true;
        DoAlert("Warning: The records have differing numbers of fields. You may not be able to import from this file.", "",
                0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      }
      break;
    case M_KIND:
      mConfig->SetFormat(GetPopupItem(M_KIND));
      // The new format splits the source anew from its first record, so an earlier warning no
      // longer applies.
      mWarned = false;
      break;
    case B_OPTION: {
      // The window edits the map; Skip Bad Records stays as this window shows it.
      const bool skip = IsSet(C_SKIP);
      RunImportOptionsWindow(mConfig->Map());
      mConfig->SetSkipBadRecords(skip);
      break;
    }
    case C_SKIP:
      mConfig->SetSkipBadRecords(IsSet(C_SKIP));
      break;
    case B_LOAD: {
      const std::string path = AskOpenFilePath("Select an import map", kImportMapFileType);
      if (path.empty()) return;
      LoadMap(path);
      break;
    }
    case B_MAP: {
      const Hmenu menu = NewPopupMenu(0);
      for (const std::string& line : QuickLoadLines()) AppendMenuItems(menu, line, line == "(-");
      const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_MAP)), 0);
      DisposeMenu(menu);
      // Zero or less means that nothing was chosen. Otherwise the number counts the menu's lines
      // from 1, separators included, as QuickLoad expects.
      if (chosen <= 0) return;
      QuickLoad(chosen);
      break;
    }
    case B_SAVE: {
      const std::string path = AskSaveFilePath("Save settings file as:", "Untitled Settings.impo");
      if (path.empty()) return;
      // Writes a separate map file; the table's own map changes only on OK.
      if (const OSErr error = mConfig->SaveMapFile(path)) ReportOSError(error);
      return;
    }
    default:
      return;
  }
  Refresh();
}

void CConfigImport::OpenUseValue(std::int32_t row) {
  // The pane can have more rows than the map has entries, when the record has more columns, so a
  // row past the last entry is ignored.
  if (!mConfig || row < 0 || std::size_t(row) >= mConfig->Map().entries.size()) return;
  // The window edits the map's entry in place, and the panes are redrawn only when it reports
  // true.
  if (RunImportUseValueWindow(mConfig->Map().entries[std::size_t(row)], mConfig->Table())) Refresh();
}

// Builds the menu lines and mQuickLoadPaths side by side, so that line n has its path at n - 1.
// Default and the separators get empty paths to keep the two in step.
std::vector<std::string> CConfigImport::QuickLoadLines() {
  std::vector<std::string> lines = {"Default", "(-"};
  mQuickLoadPaths = {"", ""};
  bool custom = false;
  for (const ImportMapFile& map : ImportMapsOfTable(mConfig ? mConfig->Table() : -1)) {
    if (!map.custom && custom) {
      lines.push_back("(-");
      mQuickLoadPaths.emplace_back();
      custom = false;
    }
    custom = map.custom;
    lines.push_back(map.name);
    mQuickLoadPaths.push_back(map.path);
  }
  return lines;
}

void CConfigImport::QuickLoad(std::int16_t line) {
  if (!mConfig || line < 1 || std::size_t(line) > mQuickLoadPaths.size()) return;
  // Default is tested by its number because its path is empty, like a separator's; choosing a
  // separator loads nothing.
  if (line == 1) {
    mConfig->LoadDefaultMap();
    ShowLoadedMap();
  } else if (!mQuickLoadPaths[std::size_t(line) - 1].empty()) {
    LoadMap(mQuickLoadPaths[std::size_t(line) - 1]);
  }
  Refresh();
}

void CConfigImport::LoadMap(const std::string& path) {
  const OSErr error = mConfig->LoadMapFile(path);
  if (error == kMapOtherTable) {
    const std::string message =
        "That import map is for a different file. It cannot be used for importing into the " + TableName(mConfig->Table()) + " file.";
    DoAlert(message.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else if (error != noErr) {
    ReportOSError(error);
  }
  // Runs after a failure too: the configuration then still holds the former map, so the controls
  // show that one.
  ShowLoadedMap();
}

// A loaded map brings its own format and Skip Bad Records, so both controls are set again from it.
void CConfigImport::ShowLoadedMap() {
  SetPopupItem(M_KIND, mConfig->Format());
  SetChecked(C_SKIP, mConfig->SkipBadRecords());
  mWarned = false;
}

// Setting valid to false and returning before the base class's part keeps the window open, both
// when the map cannot be saved and when the user goes back from the import.
void CConfigImport::After() {
  if (mConfig) {
    // Takes the box as it stands now, so that the saved map agrees with what the window shows.
    mConfig->SetSkipBadRecords(IsSet(C_SKIP));
    if (!mConfig->SaveAsTableMap()) {
      valid = false;
      return;
    }
    ImportTwoStep steps(mConfig->Table(), mConfig->Source());
    // Go Back: this window stays, with the map as it was saved.
    if (!RunImportProgress(steps, false)) {
      valid = false;
      return;
    }
  }
  CForm::After();
}

// Gives -1 for a command that is not in the list, which RunImportConfiguration refuses as a table.
std::int16_t ImportCommandTable(std::int32_t command) {
  for (const ImportCommand& entry : kImportCommands)
    if (entry.command == command) return entry.table;
  return -1;
}

bool RunImportConfiguration(std::int16_t table) {
  if (HeadlessFlag || !gWindowSystem || table < 0) return false;
  CTextFile* file = ChooseTextFile(1);
  if (!file) return false;
  // Only the path is kept from the chosen file, which is disposed here; the configuration opens
  // the source again by that path.
  const std::string path = file->GetPath();
  file->Dispose();
  return RunImportConfiguration(table, {path, {}});
}

bool RunImportConfiguration(std::int16_t table, const ImportChoreSource& source) {
  if (HeadlessFlag || !gWindowSystem || table < 0 || source.IsEmpty()) return false;
  // Lives on the stack while the form points to it, which works because RunModalForm returns only
  // when the form is done.
  ImportConfiguration config(table, source);
  return RunModalForm(new CConfigImport, kImportConfigurationForm, &config, nullptr);
}
