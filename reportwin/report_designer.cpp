/*
 * Runs the report designer window: it loads or creates a report, builds the panes that show it,
 * and turns commands and keys into edits of that one report. Commands arrive in DoCommand and keys
 * in DoKeyDown; both work on the shared selection, and edits end in ReportChanged, which
 * recomputes the nesting and redraws the panes from the report. Saves end in SaveTo, which takes
 * over the file name and clears the modified flags, while Autosave writes a copy and leaves them
 * set. The body pane has to be installed before the ruler and the bar, which line up with its
 * interior.
 */
#include "reportwin/report_designer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

#include "controls/scroll_pane.h"
#include "controls/toolbar.h"
#include "dialogs/margins_window.h"
#include "documents/recent_documents.h"
#include "documents/signing_readiness.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/pstring.h"
#include "output/printer_chooser.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "reports/plugin_install.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reports/report_folders.h"
#include "reports/report_preferences.h"
#include "reportwin/cell_settings_window.h"
#include "reportwin/column_settings_window.h"
#include "reportwin/part_settings_window.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_column_ruler.h"
#include "reportwin/report_page_editing.h"
#include "reportwin/report_pane_divider.h"
#include "reportwin/report_part_bar.h"
#include "reportwin/report_preferences_window.h"
#include "storage/autosave.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace fs = std::filesystem;

namespace {

constexpr OSErr kFileNotFound = -43;
constexpr std::int32_t kCloseWindow = 4, kExit = 1;
constexpr std::uint32_t kAutosaveTicks = 1800;
constexpr std::int16_t kDesignerToolSet = 98;

// The window system's clock (the host's), else the process's.
std::uint32_t NowTicks() { return gWindowSystem ? gWindowSystem->TickCount() : Ticks(); }

}  // namespace

void ShowDesignerContextMenu(CPane& pane, Point point, std::initializer_list<std::int32_t> commands) {
  // The menus are updated before the items are added, so texts and enabling match the selection
  // the click has just made.
  if (gBartender) gBartender->UpdateMenus();
  auto* menu = new CContextMenu;
  menu->AddItems(commands);
  const std::int32_t command = menu->Show(pane.LocalToScreen(point));
  // The chosen command is held in a local, so the menu can go before the command runs and perhaps
  // opens or closes a window. Zero means nothing was chosen.
  menu->Dispose();
  if (command) pane.DoCommand(command);
}

// Compares the file name alone, not its folder: "Recovered Autosave 2.crep" matches, "My recovered
// autosave" does not. The prefix must stay in lower case, since just the name's letters are
// lowered before the comparison.
bool IsRecoveredAutosave(const std::string& path) {
  constexpr std::string_view kPrefix = "recovered autosave";
  const std::string name = fs::path(path).filename().string();
  // Without this length check the loop below would read past the end of a short name.
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  return true;
}

std::string ReportWindowTitle(const std::string& path) {
  return path.empty() ? "Untitled Report" : fs::path(path).filename().string();
}

double CRGForm::Scale() const { return std::max(scale, 1.0); }

CPane* CRGForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const Rect bounds = spec.bounds;
  switch (item) {
    case L_BODY: {
      mScroller = new CScrollPane;
      mScroller->InitPane(window, this, std::int16_t(bounds.Width()), std::int16_t(bounds.Height()), bounds.left,
                          bounds.top, spec.hSizing, spec.vSizing);
      mScroller->MakeScrollBars(true, true);
      Rect interior;
      mScroller->GetInteriorRect(interior);
      body = new CRGBodyPane;
      body->InitBody(mScroller, this, interior);
      mScroller->InstallContent(body);
      body->SetScrollPane(mScroller);
      // A line step is 20 across and 1 down, because the body's position counts pixels across but
      // whole part rows down. RevealSelection computes in the same units.
      mScroller->lineAmount = {20, 1};
      return mScroller;
    }
    case L_RULER:
    case L_BAR: {
      // Level with the body's interior: the ruler's columns over its slots, the bar's rows
      // beside its rows.
      Rect frame = bounds;
      // With no body yet, the ruler or bar keeps the bounds of the layout, so it would not line up
      // with the grid.
      if (body) {
        // The scroller's interior, from its own coordinates into the window's.
        Rect interior;
        mScroller->GetInteriorRect(interior);
        // Subtracting the origin turns pane coordinates into window coordinates: with originH at
        // -60, an interior left of 0 becomes 60 in the window.
        interior = interior.Offset(-mScroller->originH, -mScroller->originV);
        // The ruler takes just the horizontal extent from the interior and the bar just the
        // vertical one; the other two sides stay as laid out.
        if (item == L_RULER) {
          frame.left = interior.left;
          frame.right = interior.right;
        } else {
          frame.top = interior.top;
          frame.bottom = interior.bottom;
        }
      }
      if (item == L_RULER) {
        ruler = new CRGRuler;
        ruler->InitRuler(window, this, frame);
        return ruler;
      }
      bar = new CRGBar;
      bar->InitBar(window, this, frame);
      return bar;
    }
    default: return CDocumentForm::InstallListPane(spec, item);
  }
}

bool CRGForm::OpenReport(const std::string& file) {
  // Rounded up to whole pixels: 20 at scale 1, 30 at scale 1.5, 26 at scale 1.26. AddToolbar below
  // divides by it, so it is set first.
  rowHeight = ScaledUp(Scale(), 20);
  // Counting starts at the opening, so the first autosave is a full interval away.
  lastAutosave = NowTicks();
  if (!file.empty()) {
    std::error_code missing;
    // The error_code form of exists does not throw; a path that cannot be examined counts as not
    // found.
    OSErr error = fs::exists(file, missing) ? LoadReportFile(file, report) : kFileNotFound;
    if (error == noErr && (report.reportFlags & kReportRunOnly)) {
      DoAlert("Report is non-modifiable", "This report cannot be opened or modified", 0, nullptr, kDefaultButtons,
              nullptr, nullptr, 0);
      // A run-only report loads without error, so an error is set here to send it down the same
      // closing path as a failed load. The else keeps a second alert from following this one.
      error = kReportWrongVersion;
    } else if (error != noErr) {
      ReportOSError(error);
    }
    if (error != noErr) {
      closeDecided = true;
      Close(false);
      return false;
    }
    path = file;
    isCustomReport = ReportFileTypeOf(file) != kNonMenuReportType;
    ComputeNestLevels(report.parts);
    // An autosave a crashed session left, renamed by the program's recovery: the report
    // stays in the window, untitled and changed (saving asks where to), and the file goes.
    if (IsRecoveredAutosave(file)) {
      // A failed removal is ignored and the report still opens. With the path emptied, Save has to
      // ask for a file and cannot write back to the recovered one.
      std::error_code ignored;
      fs::remove(file, ignored);
      path.clear();
      recovered = true;
    }
  } else {
    report.params.destination = 1;
    report.reportFlags = kNewReportFlags;
    // The first argument after the report is how many columns stand before the new one, so 0 makes
    // it column 1. No prototype is used for a new report.
    InsertColumn(report, 0, NewDesignerColumn(report, nullptr));
    InsertPart(report, 0, NewDesignerPart(nullptr, gReportPreferences.fontSize));
  }
  // A recovered report starts out modified because no file of its own holds it any more; this also
  // lets Dawdle autosave it again.
  modified = dirty = recovered;
  UpdateTitle();
  AddToolbar();
  // The divider copies the button's frame as it is at this moment, so it comes after the toolbar
  // has been inserted.
  InstallDivider();
  if (body) {
    body->UpdateBounds();
    body->BecomeTarget();
  }
  ReportChanged();
  return true;
}

void CRGForm::InstallDivider() {
  // The layout's button marks the place; the divider stands there in its stead, a pane of
  // the window that is no item (it never takes the keys).
  CPane* button = GetPane(B_DIVIDER);
  // The check for an existing divider makes a second call harmless.
  if (!button || !window || divider) return;
  const Rect at = button->frame.Offset(-button->originH, -button->originV);
  HideItem(B_DIVIDER);
  divider = new CRGDivider;
  divider->InitDivider(window, this, at, button->hSizing, button->vSizing);
  divider->Refresh();
}

void CRGForm::AddToolbar() {
  // A whole number of part rows, the first above 55 scaled points.
  const std::int32_t h = std::max(rowHeight, 1);
  // At scale 1 a row is 20 pixels and 55 / 20 + 1 gives 3 rows, 60 pixels; at scale 2 it is 110 /
  // 40 + 1, again 3 rows, now 120 pixels. The lower limit of 1 on the row height prevents a
  // division by zero.
  const std::int32_t height = h * (std::int32_t(Scale() * 55) / h + 1);
  if (!InsertToolbar(0, height)) return;
  if (auto* toolbar = dynamic_cast<CToolbar*>(formToolbar)) toolbar->Rebuild(kDesignerToolSet, false, false);
}

void CRGForm::UpdateTitle() {
  if (!window) return;
  // The recovered flag stays set after a save, but the path is then no longer empty, so the file's
  // name takes over as title.
  CWindow::SetTitle(window, recovered && path.empty() ? "Recovered Autosaved Report" : ReportWindowTitle(path));
  CWindow::SetModifiedMark(window, modified);
}

void CRGForm::MarkModified() {
  // The window's mark is touched just on the step from unmodified to modified; repeated edits skip
  // it. The test must therefore come before the flags are set.
  if (!modified && window) CWindow::SetModifiedMark(window, true);
  modified = dirty = true;
}

void CRGForm::ReportChanged() {
  // Nest levels are derived from the list of parts and go stale when parts are inserted, deleted
  // or changed, so they are recomputed before anything redraws.
  ComputeNestLevels(report.parts);
  if (body) {
    body->UpdateBounds();
    body->Refresh();
  }
  if (ruler) ruler->Refresh();
  if (bar) bar->Refresh();
}

void CRGForm::SetSelection(const DesignerSelection& next) {
  // The argument may be the form's own selection, already moved in place, as DoKeyDown passes it;
  // the call then serves to redraw. It does not scroll: that is left to RevealSelection.
  selection = next;
  if (body) body->Refresh();
  if (ruler) ruler->Refresh();
  if (bar) bar->Refresh();
}

void CRGForm::RevealSelection() {
  if (!body) return;
  std::int16_t spanH = 0, spanV = 0;
  body->GetFrameSpan(spanH, spanV);
  // Starts from the present position and changes a coordinate just where the selection lies
  // outside the pane, so a visible selection causes no scrolling.
  Point to = body->position;
  // Rows: the first selected part, or the cell's.
  const std::int32_t part = selection.HasParts() ? selection.firstPart : selection.cellPart;
  const std::int32_t row = part - 1;
  // Scrolls by as little as possible. With 8 rows showing from row 0, part 12 is row 11, so the
  // position becomes 11 - 8 + 1 = 4 and rows 4 to 11 show.
  if (part >= 1 && row < to.y) to.y = row;
  else if (part >= 1 && spanV > 0 && row >= to.y + spanV) to.y = row - spanV + 1;
  // Pixels across: the first selected column, or the cell's; its left edge when it is wider
  // than the pane.
  const std::int32_t column = selection.HasColumns() ? selection.firstColumn : selection.cellColumn;
  const std::vector<std::int32_t> edges = ColumnEdges(report.columns);
  // The edges hold one entry more than there are columns, so a column below their size has both a
  // left and a right edge.
  if (column >= 1 && std::size_t(column) < edges.size() && spanH > 0) {
    const std::int32_t left = ScaledUp(Scale(), edges[std::size_t(column - 1)]);
    const std::int32_t right = ScaledUp(Scale(), edges[std::size_t(column)]);
    // In a pane 400 wide at 0, a column from 500 to 700 gives min(500, 300) = 300 and shows up to
    // its right edge. One from 500 to 1000 gives min(500, 600) = 500 and shows from its left edge.
    if (left < to.x) to.x = std::max(left, 0);
    else if (right > to.x + spanH) to.x = std::min(left, right - spanH);
  }
  if (to.x != body->position.x || to.y != body->position.y) body->ScrollTo(to, true);
}

// Parts and columns are numbered from 1 here, cells are indices of the report's list.
bool CRGForm::OpenPartSettings(std::int32_t part) {
  // The three settings methods turn a number out of range into false. They neither mark the report
  // modified nor redraw here, so that is up to the caller when they return true.
  if (part < 1 || std::size_t(part) > report.parts.size()) return false;
  return EditPartSettings(report, std::size_t(part - 1));
}

bool CRGForm::OpenCellSettings(std::int32_t cell) {
  if (cell < 0 || std::size_t(cell) >= report.cells.size()) return false;
  return EditCellSettings(report, std::size_t(cell));
}

bool CRGForm::OpenColumnSettings(std::int32_t column) {
  if (column < 1 || std::size_t(column) > report.columns.size()) return false;
  return EditColumnSettings(report, std::size_t(column - 1));
}

void CRGForm::NewObject() {
  MarkModified();
  if (selection.HasCell()) {
    if (body) body->EditCell(selection.cellColumn, selection.cellPart);
  } else if (selection.HasColumns()) {
    const CRGColumn column = NewDesignerColumn(report, columnPrototype ? &*columnPrototype : nullptr);
    // The new column goes in front of the selected range: with column 3 selected, 2 columns stay
    // before it, it becomes column 3 and the old one moves to 4. Parts below work the same way.
    const std::int32_t at = InsertColumn(report, selection.firstColumn - 1, column);
    selection.SelectColumns(at, at);
  } else if (selection.HasParts()) {
    const CRGPart part = NewDesignerPart(partPrototype ? &*partPrototype : nullptr, gReportPreferences.fontSize);
    const std::int32_t at = InsertPart(report, selection.firstPart - 1, part);
    selection.SelectParts(at, at);
  }
  // The bounds have to include the new row or column before RevealSelection can scroll to it.
  ReportChanged();
  RevealSelection();
}

void CRGForm::Append(bool part) {
  if (part && std::int32_t(report.parts.size()) >= kMaxReportParts) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  DesignerSelection next;
  if (part) next.SelectParts(std::int32_t(report.parts.size()) + 1, std::int32_t(report.parts.size()) + 1);
  else next.SelectColumns(std::int32_t(report.columns.size()) + 1, std::int32_t(report.columns.size()) + 1);
  // The selection briefly names an object one past the end. With 5 columns it is column 6, so
  // NewObject inserts after the fifth and the number becomes valid. It is assigned directly
  // because NewObject redraws the panes anyway.
  selection = next;
  NewObject();
}

void CRGForm::Modify() {
  if (selection.HasCell()) {
    if (body) body->EditCell(selection.cellColumn, selection.cellPart);
  } else if (selection.HasColumns()) {
    // The settings window handles one column, so a range of columns opens nothing; a range of
    // parts goes to ModifyPartStyles instead.
    if (selection.firstColumn == selection.lastColumn && ruler) ruler->EditColumn(selection.firstColumn);
  } else if (selection.HasParts()) {
    if (selection.firstPart == selection.lastPart && bar) bar->EditPart(selection.firstPart);
    else ModifyPartStyles();
  }
  ComputeNestLevels(report.parts);
}

void CRGForm::ModifyPartStyles() {
  const std::int32_t first = selection.firstPart, last = selection.lastPart;
  // Needs a user to answer, so it does nothing when running headless or without a window system.
  if (first < 1 || std::size_t(first) > report.parts.size() || HeadlessFlag || !gWindowSystem) return;
  // The first part stands in for all, of the kind "Mixed": only its style applies.
  CRGPart standIn = report.parts[std::size_t(first - 1)];
  standIn.partKind = kMixedPartKind;
  const CRGPart before = standIn;
  PartSettingsRequest request{&report, &standIn, nullptr};
  if (!RunModalForm(new CRGPartForm, kPartSettingsForm, &request, nullptr)) return;
  if (DoAlert("Update all of the selected parts to have these style settings?", "", 0, nullptr, "Update",
              "Don't Update", nullptr, 0) != 1)
    return;
  // When this returns false, the report is neither marked modified nor redrawn.
  if (!ApplyPartStyle(report, first, last, before, standIn)) return;
  MarkModified();
  ReportChanged();
}

void CRGForm::Delete() {
  MarkModified();
  if (selection.HasColumns()) {
    DeleteColumns(report, selection.firstColumn, selection.lastColumn);
    // After the deletion the old numbers would name other columns or none, so the selection is
    // cleared. A deleted cell keeps its selection, since its slot in the grid is still there.
    selection.Clear();
  } else if (selection.HasParts()) {
    DeleteParts(report, selection.firstPart, selection.lastPart);
    selection.Clear();
  } else if (selection.HasCell()) {
    DeleteCell(report, selection.cellColumn, selection.cellPart);
  }
  ReportChanged();
}

void CRGForm::Duplicate() {
  if (selection.HasColumns() && selection.firstColumn == selection.lastColumn) {
    MarkModified();
    const std::int32_t at = DuplicateColumn(report, selection.firstColumn);
    // A result of 0 means there is no new column, and the selection stays where it was.
    if (at) selection.SelectColumns(at, at);
  } else if (selection.HasParts() && selection.firstPart == selection.lastPart) {
    MarkModified();
    const std::int32_t at = DuplicatePart(report, selection.firstPart);
    if (at) selection.SelectParts(at, at);
  }
  ReportChanged();
}

void CRGForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kDesignerSave: Save(); break;
    case kDesignerSaveAs: SaveAs(); break;
    case kDesignerPrint:
      // Puts unsaved edits on disk before the trial run, so they survive should the run bring the
      // program down.
      Autosave();
      RunReport();
      break;
    case kDesignerPageSetup: PageSetup(); break;
    case kDesignerMargins: EditMargins(); break;
    case kDesignerSigning: {
      // A report saved, unchanged, among the custom reports goes to the application's
      // Signing window.
      static const SigningTexts kReports{
          PlugInFolder::CustomReports,
          "There is no Custom Reports folder",
          "You should save this report into Brantovale Custom Plug-Ins/Reports in order to sign it",
          "Report document must be saved into Brantovale Custom Plug-Ins/Reports in order to sign it",
          "Save Report now?",
          "Save into the Custom Reports folder?",
          "Dont' Save As"};
      // Saving counts as success here just when the report is also unmodified afterwards. The
      // command passes on to the document window once the report is ready.
      if (ReadyForSigning(kReports, path, modified, [this] { return Save() && !modified; }, [this] { SaveAs(); }))
        CDocumentForm::DoCommand(command, a, b);
      break;
    }
    case kDesignerSelectAll:
      if (!report.parts.empty()) {
        DesignerSelection all;
        all.SelectParts(1, std::int32_t(report.parts.size()));
        SetSelection(all);
      }
      break;
    case kDesignerNew: NewObject(); break;
    case kDesignerModify: Modify(); break;
    case kDesignerDelete: Delete(); break;
    case kDesignerDuplicate: Duplicate(); break;
    case kDesignerAppendPart: Append(true); break;
    case kDesignerAppendColumn: Append(false); break;
    case kDesignerCut:
      // Deletes after a successful copy, so a clipboard that takes nothing does not cost the user
      // the selection.
      if (CopySelection()) Delete();
      break;
    case kDesignerCopy: CopySelection(); break;
    case kDesignerPaste: Paste(); break;
    case kDesignerFind: FindNext(false); break;
    case kDesignerFindAgain: FindNext(true); break;
    case kDesignerSettings:
      if (EditReportPreferences(report, isCustomReport)) {
        MarkModified();
        ReportChanged();
      }
      break;
    case kDesignerHelpText:
      if (EditReportHelpText(report.description, report.versionText)) MarkModified();
      break;
    // Alignment commands of the layout designer mean nothing here.
    case 40: case 41: case 42: case 43: break;
    default:
      CDocumentForm::DoCommand(command, a, b);
      // Closing is among the commands passed on and may end the form, so nothing of it is touched
      // after that call.
      return;
  }
  if (command != kExit && command != kCloseWindow && window) CWindow::SetModifiedMark(window, modified);
}

void CRGForm::UpdateMenus() {
  CDocumentForm::UpdateMenus();
  SetMenuCommandText(kDesignerSave, "Save Report");
  SetMenuCommandText(kDesignerSaveAs, "Save Report As...");
  EnableMenuCommand(kDesignerSave);
  EnableMenuCommand(kDesignerSaveAs);
  EnableMenuCommand(kDesignerPrint);
  EnableMenuCommand(kDesignerSigning);
  EnableMenuCommand(kDesignerPageSetup);
  EnableMenuCommand(kDesignerMargins);
  // Append Part stays enabled at the limit, where Append beeps; Append Column is instead disabled
  // once the report has its most columns.
  EnableMenuCommand(kDesignerAppendPart);
  EnableMenuCommand(kDesignerSettings);
  EnableMenuCommand(kDesignerHelpText);
  if (report.columns.size() < std::size_t(kMaxReportColumns)) EnableMenuCommand(kDesignerAppendColumn);
  if (!report.parts.empty()) EnableMenuCommand(kDesignerSelectAll);
  // True for exactly one column or one part. A cell selection leaves it false, so Duplicate is not
  // offered for cells.
  const bool one = (selection.HasColumns() && selection.firstColumn == selection.lastColumn) ||
                   (selection.HasParts() && selection.firstPart == selection.lastPart);
  if (selection.HasColumns()) {
    SetMenuCommandText(kDesignerNew, "New Column");
    SetMenuCommandText(kDesignerModify, one ? "Modify Column" : "Modify Columns");
    SetMenuCommandText(kDesignerDelete, one ? "Delete Column" : "Delete Columns");
    SetMenuCommandText(kDesignerDuplicate, "Duplicate Column");
    EnableMenuCommand(kDesignerDelete);
    if (report.columns.size() < std::size_t(kMaxReportColumns)) EnableMenuCommand(kDesignerNew);
  } else if (selection.HasParts()) {
    SetMenuCommandText(kDesignerNew, "New Part");
    SetMenuCommandText(kDesignerModify, one ? "Modify Part" : "Modify Parts");
    SetMenuCommandText(kDesignerDelete, one ? "Delete Part" : "Delete Parts");
    SetMenuCommandText(kDesignerDuplicate, "Duplicate Part");
    EnableMenuCommand(kDesignerDelete);
    if (report.parts.size() < std::size_t(kMaxReportParts)) EnableMenuCommand(kDesignerNew);
  } else if (selection.HasCell()) {
    SetMenuCommandText(kDesignerNew, "New Cell");
    SetMenuCommandText(kDesignerModify, "Modify Cell");
    SetMenuCommandText(kDesignerDelete, "Delete Cell");
    // FindCell takes the part before the column, while EditCell and DeleteCell take the column
    // first. An existing cell can be modified or deleted; an empty slot offers New if its part
    // accepts cells.
    const bool cell = report.FindCell(selection.cellPart, selection.cellColumn) != nullptr;
    const bool accepts = report.parts[std::size_t(selection.cellPart - 1)].AcceptsCells();
    if (cell) {
      EnableMenuCommand(kDesignerDelete);
      EnableMenuCommand(kDesignerModify);
    } else if (accepts) {
      EnableMenuCommand(kDesignerNew);
    }
  }
  if (one) EnableMenuCommand(kDesignerDuplicate);
  if (selection.HasColumns() || selection.HasParts()) EnableMenuCommand(kDesignerModify);
  UpdateClipboardMenus();
  UpdateFindMenus();
}

void CRGForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const bool shift = IsModifierDown(event, 1);
  switch (character) {
    case 3:
    case 13:
      // The menus are refreshed so that the key obeys the same rule as the menu item: on an empty
      // slot Modify is disabled, and Enter does nothing.
      UpdateMenus();
      if (IsMenuCommandEnabled(kDesignerModify)) Modify();
      return;
    case 9:
      // MoveSelection changes the selection in place and reports whether it moved; SetSelection
      // then redraws. Tab applies to columns alone, with Shift going left.
      if (selection.HasColumns() && MoveSelection(selection, report, shift ? -1 : 1, 0)) SetSelection(selection);
      return;
    case 28:
    case 29:
      if ((selection.HasColumns() || selection.HasCell()) &&
          MoveSelection(selection, report, character == 28 ? -1 : 1, 0))
        SetSelection(selection);
      return;
    case 30:
    case 31:
      if ((selection.HasParts() || selection.HasCell()) && MoveSelection(selection, report, 0, character == 30 ? -1 : 1)) {
        SetSelection(selection);
        RevealSelection();
      }
      return;
    default: CDocumentForm::DoKeyDown(character, event);
  }
}

void CRGForm::ItemHit(std::int16_t item) {
  CDocumentForm::ItemHit(item);
  if (item == 0) ComputeNestLevels(report.parts);
  // Closing comes last because the form may be gone afterwards.
  if (item == B_CLOSE) Close(false);
}

void CRGForm::Accept() { Save(); }

bool CRGForm::PageSetup() {
  // The window edits a copy of the set-up, so cancelling leaves the report and its modified state
  // as they were. EditMargins follows the same pattern.
  ReportPageSetup setup = ReportPageSetupOf(report);
  if (!EditReportPageSetup(setup)) return false;
  SetReportPageSetup(report, setup);
  MarkModified();
  ReportChanged();
  return true;
}

bool CRGForm::EditMargins() {
  ReportPageSetup setup = ReportPageSetupOf(report);
  if (!EditReportPageMargins(setup)) return false;
  SetReportPageSetup(report, setup);
  MarkModified();
  ReportChanged();
  return true;
}

bool CRGForm::Save() {
  // The order of the checks matters: a report without a usable file name must go to Save As before
  // the tests below look at its path.
  if (needsSaveAs || path.empty()) {
    EnsureCustomPluginsFolder();
    return SaveAs();
  }
  // A standard plug-in is overwritten by the next program update: it is saved elsewhere.
  if (IsInStandardPluginsFolder(path)) return SaveAs();
  // A report whose listing in the Reports menu changed moves to the name that says so.
  if (const std::string listed = ReportPathForListing(path, isCustomReport); listed != path) {
    const std::string old = path;
    // The report is written under the new name before the old file is removed, so a failed write
    // leaves the old file in place.
    if (!SaveTo(listed)) return false;
    std::error_code removed;
    fs::remove(old, removed);
    // SaveTo has already rebuilt the menu, but while the old file still existed; it is built again
    // now that the file is gone.
    BuildReportsMenu();
    return true;
  }
  return SaveTo(path);
}

bool CRGForm::SaveAs() {
  // OpenReport refuses reports with this flag, so it is cleared to let the saved file be opened
  // for editing again.
  report.reportFlags &= std::uint16_t(~kReportRunOnly);
  const std::string extension = isCustomReport ? ".crep" : ".srep";
  std::string name = path.empty() ? ReportWindowTitle(path) : fs::path(path).stem().string();
  std::string folder;
  // If the custom folder cannot be had, the folder stays empty and the dialog gets no starting
  // place.
  if (EnsureCustomPluginsFolder()) folder = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
  const std::string chosen = AskSaveFilePath("Save Report As:", name + extension, folder);
  if (chosen.empty()) return false;
  // The type of the chosen file name decides over the earlier setting; a name of neither type
  // leaves the setting alone.
  if (ReportFileTypeOf(chosen) == kNonMenuReportType) isCustomReport = false;
  else if (ReportFileTypeOf(chosen) == kCustomReportType) isCustomReport = true;
  needsSaveAs = false;
  const bool saved = SaveTo(chosen);
  SaveRecentDocument(chosen);
  return saved;
}

bool CRGForm::SaveTo(const std::string& file) {
  const OSErr error = SaveReportFile(report, file);
  if (error != noErr) {
    ReportOSError(error);
    return false;
  }
  // The path and flags change just after a successful write; a failure leaves the window on its
  // old file, still modified. UpdateTitle reads both, so it follows them.
  path = file;
  modified = dirty = false;
  UpdateTitle();
  BuildReportsMenu();
  LogMessage("saved report %s", file.c_str());
  return true;
}

void CRGForm::Dawdle(std::uint32_t& wantedTicks) {
  CDocumentForm::Dawdle(wantedTicks);
  if (!modified) return;
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000700 it is
  // 0x800, or 2048 ticks, and an autosave is due.
  if (NowTicks() - lastAutosave >= kAutosaveTicks) Autosave();
  else WantIdleAfter(wantedTicks, NowTicks(), lastAutosave, kAutosaveTicks);
}

void CRGForm::Autosave() {
  if (!modified) return;
  // The autosave file is made once and its path kept, so later autosaves overwrite it, even after
  // the report has been saved under another name.
  if (autosavePath.empty()) {
    Str255 name;
    StringToPStr(path.empty() ? std::string("Custom Report") : fs::path(path).stem().string(), name);
    CXDataFile* made = MakeAutosaveFile(name, isCustomReport ? kCustomReportType : kNonMenuReportType);
    if (!made) return;
    autosavePath = made->GetPath();
    // The file object serves just to create the file and supply its path; SaveReportFile then
    // writes by path.
    made->Dispose();
  }
  const OSErr error = SaveReportFile(report, autosavePath);
  if (error != noErr) LogMessage("[ERROR] the report's autosave %s could not be written (%d)", autosavePath.c_str(), int(error));
  // Set after a failed write too, so the next try waits a full interval instead of repeating at
  // each idle call.
  lastAutosave = NowTicks();
}

void CRGForm::Dispose() {
  // An ordinary close takes the autosave file away, so one left on disk points to a session that
  // did not end normally.
  if (!autosavePath.empty()) {
    std::error_code ignored;
    fs::remove(autosavePath, ignored);
  }
  // The pane pointers are cleared before the base class tears the window down, so a late
  // SetSelection or ReportChanged finds null and skips the panes.
  body = nullptr;
  ruler = nullptr;
  bar = nullptr;
  divider = nullptr;
  mScroller = nullptr;
  CDocumentForm::Dispose();
}
