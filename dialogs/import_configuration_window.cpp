/*
 * Runs the window that matches a text source's columns to a table's import map, then saves the map
 * and imports. RunImportConfiguration keeps an ImportConfiguration on its stack and hands the form
 * a pointer to it. A click in a pane or on a control reaches the form, which changes the
 * ImportConfiguration and calls Refresh to rebuild both panes from it. The panes share row
 * numbers, so ScrollTo in one passes its position to the other. After has to save the map before
 * it starts the import, and a failure there keeps the window open.
 */
#include "dialogs/import_configuration_window.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "controls/popup.h"
#include "import/import_source.h"
#include "import/server_import.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/import_configuration.h"
#include "dialogs/import_options_window.h"
#include "dialogs/import_print.h"
#include "dialogs/list_pane.h"
#include "dialogs/import_progress_window.h"
#include "dialogs/import_use_value_window.h"
#include "dialogs/import_two_step.h"
#include "platform/ui_port.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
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
// onDoubleClick. The wheel scrolls the rows, and onScrolled keeps the other pane's rows in
// line with them.
class CImportPaneList : public CEditCList {
 public:
  bool IsCellEditable(CellRef) override { return false; }
  bool ScrollWheel(bool, std::int32_t amount) override {
    // A positive amount moves towards the first row; ScrollTo keeps the result within the rows.
    ScrollTo(firstVisibleRow - amount);
    return true;
  }
  void PageUp() override { ScrollTo(firstVisibleRow - VisibleRows()); }
  void PageDown() override { ScrollTo(firstVisibleRow + VisibleRows()); }
  // Counts whole rows only and gives at least 1, so paging still moves in a pane lower than one
  // row.
  std::int32_t VisibleRows() const { return std::max(1, frame.Height() / rowHeight); }
  // Shows the rows from first on (within the rows), telling onScrolled.
  void ScrollTo(std::int32_t first) {
    // With 10 rows and 4 visible, first stays within 0 to 6. When all rows fit, the inner max
    // keeps the upper bound at 0, since std::clamp needs a bound no lower than the first.
    first = std::clamp(first, 0, std::max(0, rowCount - VisibleRows()));
    // This return also ends the exchange between the panes: each one's onScrolled calls the
    // other's ScrollTo, which calls back with a position already shown. For the same reason
    // firstVisibleRow is set before onScrolled is called.
    if (first == firstVisibleRow) return;
    firstVisibleRow = first;
    Refresh();
    if (onScrolled) onScrolled(first);
  }
  std::function<void(std::int32_t first)> onScrolled;
  void Return() override {
    if (form) form->HitDefaultButton();
  }
  bool DoClick(Point point, const CMachineEvent& event) override {
    // The cell is found before the base class handles the press, so nothing done there can change
    // which cell a double click reports.
    const CellRef cell = CellAt(point);
    const bool handled = CEditCList::DoClick(point, event);
    if (gClickCount >= 2 && onDoubleClick && cell.row >= 0 && cell.row < rowCount) onDoubleClick(cell);
    return handled;
  }
  std::function<void(CellRef)> onDoubleClick;
};

// The map pane's columns: whether the row takes its column, the destination field, the value.
constexpr std::int32_t kTakesColumnColumn = 0, kFieldColumn = 1;

// The map pane: a press in the first column switches the row between taking its column and
// a value, and the pointer carried over further rows with the button down switches them the
// same way (the first row decides which way); a press on a destination field picks up the
// row, and releasing it over another row swaps the two. The key field's row is framed in
// the highlight colour.
class CMapPaneList : public CImportPaneList {
 public:
  // The form sets these hooks after creating the pane. Rows count from 0. Without both takesColumn
  // and onSwitch a press switches nothing, without onSwap no row can be carried, and without
  // isKeyRow no key row is framed.
  std::function<bool(std::int32_t row)> takesColumn;
  std::function<void(std::int32_t row, bool on)> onSwitch;
  std::function<void(std::int32_t from, std::int32_t to)> onSwap;
  std::function<bool(std::int32_t row)> isKeyRow;

  bool DoClick(Point point, const CMachineEvent& event) override {
    const CellRef cell = CellAt(point);
    // Each press starts with no drag under way, whatever an earlier one left behind.
    mMode = Mode::kNone;
    const bool handled = CImportPaneList::DoClick(point, event);
    // The second press of a double click stops here, so it does not undo the switch made by the
    // first. A press outside the rows starts no drag either.
    if (gClickCount >= 2 || cell.row < 0 || cell.row >= rowCount) return handled;
    if (cell.column == kTakesColumnColumn && takesColumn && onSwitch) {
      mMode = Mode::kSwitching;
      // The direction is read before onSwitch changes the row, and is then kept for the whole
      // drag.
      mSwitchOn = !takesColumn(cell.row);
      mLastRow = cell.row;
      onSwitch(cell.row, mSwitchOn);
    } else if (cell.column == kFieldColumn && onSwap) {
      mMode = Mode::kCarrying;
      // Both start at the pressed row, so a release without movement swaps nothing.
      mLastRow = mCarried = cell.row;
      Refresh();
    }
    return true;
  }
  void MouseMoved(Point point, const CRegion* region) override {
    // A move counts as a drag only while the button is down and the press was in this pane; other
    // moves go to the base class.
    if (mMode == Mode::kNone || !gMouseButtonDown || gLastClickedView != this) {
      CImportPaneList::MouseMoved(point, region);
      return;
    }
    // A drag starts only from an existing row, and the clamp keeps a pointer outside the pane on
    // the first or last row. With 20 rows and 8 shown from row 5, the pointer on row 5 gives row 4
    // and shows from 4; on row 12 it gives row 13 and shows from 13 - 8 + 1 = 6.
    std::int32_t row = std::clamp(CellAt({point.x + originH, point.y + originV}).row, 0, rowCount - 1);
    // At the first or last row shown the rows scroll on, so that a row can be carried to
    // any other.
    if (row == firstVisibleRow && row > 0) ScrollTo(--row);
    else if (row == firstVisibleRow + VisibleRows() - 1 && row + 1 < rowCount) ScrollTo(++row - VisibleRows() + 1);
    // Movement within one row does nothing. The loop below relies on this: it starts one row past
    // mLastRow and would never meet row if the two were equal.
    if (row == mLastRow) return;
    if (mMode == Mode::kSwitching)
      for (std::int32_t r = mLastRow + (row > mLastRow ? 1 : -1);; r += row > mLastRow ? 1 : -1) {
        // Rows the pointer jumped over are switched too: a move from row 3 to row 6 switches 4, 5
        // and 6, and one from 6 to 3 switches 5, 4 and 3. mLastRow must stay unchanged until the
        // loop ends, as the step's direction is worked out from it each time.
        onSwitch(r, mSwitchOn);
        if (r == row) break;
      }
    mLastRow = row;
    Refresh();
  }
  void DoMouseUp(const CMachineEvent& event) override {
    // The mode is cleared before onSwap, whose refresh then already finds the drag over.
    const Mode mode = std::exchange(mMode, Mode::kNone);
    if (mode == Mode::kCarrying && mLastRow != mCarried) onSwap(mCarried, mLastRow);
    if (mode == Mode::kCarrying) Refresh();
    CImportPaneList::DoMouseUp(event);
  }
  // The frames are drawn after the base class has drawn the cells, so they lie on top. During a
  // carry both the row picked up and the row it would be swapped with are framed.
  void Draw(const Rect& r) override {
    CImportPaneList::Draw(r);
    SetForeColour(gWindowSystem->GetSysColor(COLOR_HIGHLIGHT), 1.0f);
    for (std::int32_t row = firstVisibleRow; row < rowCount; ++row) {
      const Rect cell = CellRect({0, row});
      if (cell.top >= frame.bottom) break;
      const bool carried = mMode == Mode::kCarrying && (row == mCarried || row == mLastRow);
      if (carried || (isKeyRow && isKeyRow(row))) FrameRect({frame.left, cell.top, frame.right, cell.bottom});
    }
  }

 private:
  enum class Mode { kNone, kSwitching, kCarrying };
  Mode mMode = Mode::kNone;
  bool mSwitchOn = false;
  // The row the drag last reached, and the row picked up by a carry; -1 until a press sets them.
  std::int32_t mLastRow = -1, mCarried = -1;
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

// Gives an empty string for a table without a descriptor or a name. The schema holds the name as a
// Pascal string, hence the conversion.
std::string TableName(std::int16_t table) {
  const TableDescriptor* descriptor = SchemaTable(table);
  return descriptor && descriptor->name ? PStrToString(descriptor->name) : std::string();
}

}  // namespace

CPane* CConfigImport::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_SOURCE && item != L_DEST) return CForm::InstallListPane(spec, item);
  CImportPaneList* list = item == L_DEST ? new CMapPaneList : new CImportPaneList;
  // The rows stand for source columns and map entries, and Refresh alone makes them, so the user
  // may not add lines.
  list->canAddLines = false;
  list->SetupEditList(window, this, this, this, spec.bounds,
                      item == L_SOURCE ? MakeGridColumns({{"", 30}, {"Source Field", 160}, {"", 163}})
                                       : MakeGridColumns({{"", 17}, {"Destination Field", 120}, {"Use Value", 120}}),
                      2, 0, item);
  (item == L_SOURCE ? mSource : mMap) = list;
  // Row n of each pane stands for column n: the panes scroll together.
  list->onScrolled = [this, item](std::int32_t first) {
    // The other pane is looked up at each scroll, not when the hook is made, because it may not be
    // installed yet. The cast holds because mSource and mMap are set only here, to panes of this
    // class.
    if (auto* other = static_cast<CImportPaneList*>(item == L_SOURCE ? mMap : mSource)) other->ScrollTo(first);
  };
  if (item == L_DEST) {
    auto* map = static_cast<CMapPaneList*>(list);
    map->onDoubleClick = [this](CellRef cell) {
      if (cell.column == kUseValueColumn) OpenUseValue(cell.row);
    };
    map->takesColumn = [this](std::int32_t row) {
      // The pane can be longer than the map, and a row past the map's end counts as not taking its
      // column. mConfig is tested because it stays null until Before has run.
      return mConfig && std::size_t(row) < mConfig->Map().entries.size() &&
             mConfig->Map().entries[std::size_t(row)].kind == kMapFromColumn;
    };
    map->onSwitch = [this](std::int32_t row, bool on) { SwitchRow(row, on); };
    map->onSwap = [this](std::int32_t from, std::int32_t to) { SwapRows(from, to); };
    map->isKeyRow = [this](std::int32_t row) { return mConfig && mConfig->IsKeyRow(row); };
  }
  return list;
}

// The parameter must be an ImportConfiguration that outlives the window. With null the form opens
// without contents, and the other methods test mConfig before using it.
bool CConfigImport::Before(void* parameter) {
  mConfig = static_cast<ImportConfiguration*>(parameter);
  if (!mConfig) return CForm::Before(parameter);
  SetTextString(T_TABLE, "Fields to be imported into\r\xE2\x80\x9C" + TableName(mConfig->Table()) + "\xE2\x80\x9D");
  SetTextString(T_SRCNAME, "\xE2\x80\x9C" + mConfig->Source().Name() + "\xE2\x80\x9D");
  if (auto* kind = dynamic_cast<CPopup*>(GetPane(M_KIND))) {
    kind->DeleteAllItems();
    // The order of these items is the format number: item 1 is tabs and item 4 a merge file. The
    // popup's position is passed to SetFormat and set from Format() unchanged, so reordering the
    // items would select the wrong format.
    kind->AppendItems("Tab-delimited;Tabs with field names;Comma-delimited;Merge file");
  }
  SetPopupItem(M_KIND, mConfig->Format());
  SetChecked(C_SKIP, mConfig->SkipBadRecords());
  SetChecked(C_ASK, ImportAsksEveryTime());
  if (!HasImportOptionsWindow(mConfig->Table())) HideItem(B_OPTION);
  const bool built = CForm::Before(parameter);
  Refresh();
  return built;
}

// Both panes are rebuilt whole from the ImportConfiguration, so any change to it must be followed
// by this call to be seen. A pane not yet installed is skipped.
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
    // A row with neither a column nor a destination field gets a blank first cell.
    for (const ImportMapRow& row : mConfig->MapRows()) {
      auto line = std::make_unique<CEditLine>();
      // An arrow for a row that takes its column, a dash for one that takes a value.
      line->SetText(0, row.takesColumn ? "\xE2\x86\x92" : row.field.empty() ? "" : "\xE2\x80\x93");
      line->SetText(1, row.field);
      line->SetText(2, row.value);
      lines.push_back(std::move(line));
    }
    mMap->SetLines(std::move(lines));
  }
}

// Cases that change what is shown break out to the Refresh at the end; those that change nothing
// there, such as a cancelled file prompt or a saved file, return before it.
void CConfigImport::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mConfig) return;
  switch (item) {
    case B_PREV:
      // The result can be ignored at either end, since Refresh disables the button according to
      // AtFirst and AtLast.
      mConfig->Previous();
      break;
    case B_NEXT:
      mConfig->Next();
      // The comparison is with the first record, and the warning is given once, not at each
      // differing record. Choosing a format or loading a map allows it again.
      if (mConfig->ColumnsDiffer() && !mWarned) {
        mWarned = true;
        DoAlert("Warning: The records have differing numbers of fields. You may not be able to import from this file.", "",
                0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      }
      break;
    case M_KIND:
      mConfig->SetFormat(GetPopupItem(M_KIND));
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
    case C_ASK:
      SetImportAsksEveryTime(IsSet(C_ASK));
      return;
    case B_LOAD: {
      const std::string path = AskOpenFilePath("Select an import map", kImportMapFileType);
      if (path.empty()) return;
      LoadMap(path);
      break;
    }
    case B_MAP: {
      const Hmenu menu = NewPopupMenu(0);
      // Separators are appended as lines of their own, so the number chosen from the menu matches
      // the line's place in mQuickLoadPaths.
      for (const std::string& line : QuickLoadLines()) AppendMenuItems(menu, line, line == "(-");
      const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_MAP)), 0);
      // The menu is disposed of before the choice is tested, so a cancelled menu is released too.
      DisposeMenu(menu);
      if (chosen <= 0) return;
      QuickLoad(chosen);
      break;
    }
    case B_SAVE: {
      const std::string path = AskSaveFilePath("Save settings file as:", "Untitled Settings.impo");
      if (path.empty()) return;
      if (const OSErr error = mConfig->SaveMapFile(path)) ReportOSError(error);
      return;
    }
    default:
      return;
  }
  Refresh();
}

void CConfigImport::SwitchRow(std::int32_t row, bool on) {
  if (!mConfig) return;
  // Switching off the key field's row clears the key field.
  if (mConfig->SwitchRow(row, on) && !HeadlessFlag) SysBeep();
  Refresh();
}

void CConfigImport::SwapRows(std::int32_t from, std::int32_t to) {
  if (!mConfig) return;
  mConfig->SwapRows(from, to);
  Refresh();
}

// The description is made from the map as it stands, including edits not yet saved. A command that
// the print call does not take goes on to the base class.
void CConfigImport::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (mConfig && (command == kPrintCommand || command == kPageSetupCommand) &&
      DoImportPrintCommand(command, "Import Map", mConfig->PrintedMap(), kImportMapPrintOptions))
    return;
  CForm::DoCommand(command, a, b);
}

void CConfigImport::UpdateMenus() {
  CForm::UpdateMenus();
  EnableImportPrintCommands();
}

void CConfigImport::OpenUseValue(std::int32_t row) {
  // The pane may show rows past the map's end, and these have no entry to open.
  if (!mConfig || row < 0 || std::size_t(row) >= mConfig->Map().entries.size()) return;
  if (RunImportUseValueWindow(mConfig->Map().entries[std::size_t(row)], mConfig->Table())) Refresh();
}

std::vector<std::string> CConfigImport::QuickLoadLines() {
  std::vector<std::string> lines = {"Default", "(-"};
  // Kept in step with the lines, one path for each, with an empty path for Default and for
  // separators.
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
  if (line == 1) {
    mConfig->LoadDefaultMap();
    ShowLoadedMap();
  } else if (!mQuickLoadPaths[std::size_t(line) - 1].empty()) {
    LoadMap(mQuickLoadPaths[std::size_t(line) - 1]);
  }
  Refresh();
}

// Callers must have checked mConfig, which is used here untested.
void CConfigImport::LoadMap(const std::string& path) {
  const OSErr error = mConfig->LoadMapFile(path);
  if (error == kMapOtherTable) {
    const std::string message =
        "That import map is for a different file. It cannot be used for importing into the " + TableName(mConfig->Table()) + " file.";
    DoAlert(message.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  } else if (error != noErr) {
    ReportOSError(error);
  }
  // This runs after a failed load as well; the map is then unchanged, and the controls show its
  // values again.
  ShowLoadedMap();
}

void CConfigImport::ShowLoadedMap() {
  SetPopupItem(M_KIND, mConfig->Format());
  SetChecked(C_SKIP, mConfig->SkipBadRecords());
  mWarned = false;
}

void CConfigImport::After() {
  if (mConfig) {
    // The box is copied into the map once more before saving, so the saved map agrees with what
    // the window shows.
    mConfig->SetSkipBadRecords(IsSet(C_SKIP));
    const std::string mapPath = mConfig->SaveAsTableMap();
    if (mapPath.empty()) {
      // Clearing valid keeps the window open, and returning skips the base class's closing work,
      // so the user can try again.
      valid = false;
      return;
    }
    // Made only after the save succeeded, because the import reads the table's saved map and not
    // the one held by this window.
    ImportTwoStep steps(mConfig->Table(), mConfig->Source());
    // A server document over a slow link has its server import the file, with this map.
    if (ShouldImportOnServer()) steps.ImportOnServer(mapPath);
    // Go Back: this window stays, with the map as it was saved.
    if (!RunImportProgress(steps, false)) {
      valid = false;
      return;
    }
  }
  CForm::After();
}

// The -1 for an unlisted command is refused by both forms of RunImportConfiguration, which reject
// a negative table.
std::int16_t ImportCommandTable(std::int32_t command) {
  for (const ImportCommand& entry : kImportCommands)
    if (entry.command == command) return entry.table;
  return -1;
}

bool RunImportConfiguration(std::int16_t table) {
  if (HeadlessFlag || !gWindowSystem || table < 0) return false;
  CTextFile* file = ChooseTextFile(1);
  if (!file) return false;
  // Only the path is kept. The chosen file is disposed of before the window runs, and the
  // ImportConfiguration reads the source for itself.
  const std::string path = file->GetPath();
  file->Dispose();
  return RunImportConfiguration(table, {path, {}});
}

bool RunImportConfiguration(std::int16_t table, const ImportChoreSource& source) {
  if (HeadlessFlag || !gWindowSystem || table < 0 || source.IsEmpty()) return false;
  // Lives on this stack for the whole modal run, which is what lets the form hold a bare pointer
  // to it.
  ImportConfiguration config(table, source);
  return RunModalForm(new CConfigImport, kImportConfigurationForm, &config, nullptr);
}
