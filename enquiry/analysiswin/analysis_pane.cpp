/*
 * Shows the analysis layout diagram and turns clicks and keys into changes to the settings the
 * window lent it. InitAnalPane has to come first, as it supplies the owner and the settings that
 * the other methods work on. A click is matched to a box, OpenBox starts a title editor or a
 * popup, and the choice is written to the settings, followed by a redraw and a command to the
 * owner. At most one title editor is current; mLevel and mColumn say whose title it holds, and
 * FinishTitle stores its text before another edit starts.
 */
#include "enquiry/analysiswin/analysis_pane.h"

#include <algorithm>
#include <strings.h>

#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "dialogs/calculation_dialog.h"
#include "dialogs/find_advanced.h"
#include "platform/window/window_system.h"
#include "records/schema_tables.h"
#include "records/table_lookup.h"
#include "storage/schema.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/popup_menu.h"

namespace {

// Serves as the menu text and as the value ChooseLevelField compares with, so both sides must keep
// using this constant.
constexpr char kCalculatedItem[] = "Calculated value...";
constexpr std::uint16_t kOfferedField = 0x40, kHiddenField = 0x20;
constexpr COLORREF kShade = RGBColour(214, 222, 232), kFace = RGBColour(240, 240, 240);
constexpr std::int16_t kTab = 9, kReturn = 13, kEnter = 3;

std::string TableName(std::int16_t table) {
  const SchemaDescriptor& schema = CurrentSchema();
  if (table < 0 || table >= schema.tableCount || !schema.tables[table].name) return {};
  return PStrToString(schema.tables[table].name);
}

// The offered fields of a table as "Table.Field" (a Detail field name carries its prefix).
std::vector<std::string> TableItems(std::int16_t table) {
  std::vector<std::string> items;
  const SchemaDescriptor& schema = CurrentSchema();
  if (table < 0 || table >= schema.tableCount) return items;
  const TableDescriptor& descriptor = schema.tables[table];
  const std::string name = TableName(table);
  // Starts at 1 because index 0 means "no field" in a level, and ParseAnalysisFieldItem refuses
  // it.
  for (std::int16_t f = 1; f < descriptor.fieldCount; ++f) {
    const FieldDescriptor& field = descriptor.fields[f];
    // A field is offered when it has a name, its offered bit is set and its hidden bit is clear;
    // the hidden bit wins if both are set.
    if (!field.name || (field.flags & kOfferedField) == 0 || (field.flags & kHiddenField) != 0) continue;
    const std::string text = PStrToString(field.name);
    items.push_back(text.find('.') != std::string::npos ? text : name + "." + text);
  }
  std::sort(items.begin(), items.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return items;
}

void AddGroup(std::vector<std::string>& items, std::vector<std::string> group) {
  // An empty group adds no separator either, so two separators never stand together.
  if (group.empty()) return;
  items.emplace_back("-");
  items.insert(items.end(), group.begin(), group.end());
}

}  // namespace

std::vector<std::string> AnalysisLevelFieldItems(const AnalysisSettings& settings) {
  std::vector<std::string> items = {kCalculatedItem};
  const std::int16_t source = settings.sourceTable;
  // Leaves out the source table, whose fields already have a group of their own; without this they
  // would be listed twice.
  const auto others = [&](std::initializer_list<std::int16_t> tables) {
    for (std::int16_t table : tables)
      if (table != source) AddGroup(items, TableItems(table));
  };
  if (settings.flags & kAnalysisBasisLedger) {
    // The period is put in by hand, as the ledger basis does not list the transaction table's
    // fields as a group.
    AddGroup(items, {"Transaction.Period"});
    AddGroup(items, TableItems(source));
    others({kAccountTable, kDepartmentTable});
  } else if (settings.flags & kAnalysisBasisJobSheet) {
    if (source != kJobSheetTable) AddGroup(items, TableItems(source));
    AddGroup(items, TableItems(kJobSheetTable));
    others({kJobTable, kProductTable, kNameTable, kAccountTable, kDepartmentTable});
  } else {
    if (source != kTransactionTable) AddGroup(items, TableItems(source));
    AddGroup(items, TableItems(kTransactionTable));
    AddGroup(items, TableItems(kDetailTable));
    others({kJobTable, kProductTable, kNameTable, kAccountTable, kDepartmentTable});
  }
  return items;
}

// The inverse of the texts TableItems builds. It splits at the first dot, and table and field are
// written once both names are found, so a failure leaves the caller's values alone. A separator
// has no dot and is refused at once.
bool ParseAnalysisFieldItem(const std::string& item, std::int16_t& table, std::uint16_t& field) {
  const std::size_t dot = item.find('.');
  if (dot == std::string::npos) return false;
  Str255 tableName, fieldName;
  StringToPStr(item.substr(0, dot), tableName);
  const std::int16_t t = FindTableByName(tableName);
  if (t < 0) return false;
  // Detail field names carry their table's prefix.
  StringToPStr(t == kDetailTable ? item : item.substr(dot + 1), fieldName);
  const std::int16_t f = FindFieldIndex(t, fieldName);
  if (f <= 0) return false;
  table = t;
  field = std::uint16_t(f);
  return true;
}

// Keeps both pointers without copying, so the settings must outlive the pane's use of them and
// edits show in the window's own settings at once.
void CAnalPane::InitAnalPane(CForm* owner, AnalysisSettings* settings) {
  mOwner = owner;
  mSettings = settings;
  wantsClicks = true;
  UpdateSize();
}

double CAnalPane::Scale() const { return std::max(UIScaleFactor(), 1.0); }

// Call it after the number of levels or columns or the arrangement changes: Draw lays out the new
// boxes but does not resize the pane to hold them.
void CAnalPane::UpdateSize() {
  if (!mSettings) return;
  const Point size = AnalysisDiagramSize(*mSettings, Scale());
  SetBounds({0, 0, size.x, size.y});
  Refresh();
}

void CAnalPane::Changed() {
  if (mOwner) mOwner->DoCommand(std::int32_t(kAnalysisPaneItem | kItemHitBit));
}

void CAnalPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc || !mSettings) return;
  SetForeColour(kFace, 1.0f);
  FillRect(frame);
  dc->SelectFont(SmallStandardFont());
  // mCtrl asks for labels with table names, so they show while the Control key is held.
  for (const AnalysisDiagramBox& box : AnalysisDiagram(*mSettings, Scale(), mCtrl)) {
    // Diagram boxes count from the pane's corner, while drawing uses frame coordinates. DoClick
    // subtracts the same offset before its hit test.
    const Rect r = box.box.Offset(frame.left, frame.top);
    SetForeColour(box.shaded ? kShade : RGBColour(255, 255, 255), 1.0f);
    FillRect(r);
    SetForeColour(RGBColour(96, 96, 96), 1.0f);
    FrameRect(r);
    const std::string& label = box.label;
    SetForeColour(RGBColour(0, 0, 0), 1.0f);
    const bool popup = box.kind == AnalysisDiagramBox::kLevelField || box.kind == AnalysisDiagramBox::kColumnKind;
    // A popup box gives up 14 at the right so that its text stops short of the marker, which
    // starts 12 from the edge.
    const Rect text{r.left + 4, r.top + 2, r.right - (popup ? 14 : 4), r.bottom - 2};
    DrawText(label.data(), std::int16_t(std::min<std::size_t>(label.size(), 255)), text,
             box.kind == AnalysisDiagramBox::kLevelTitle || box.kind == AnalysisDiagramBox::kColumnTitle ? 'C' : 'L');
    if (popup) {
      // The popup marker: a small triangle pointing down at the box's right edge.
      const std::int32_t x = r.right - 12, y = r.top + (r.Height() - 4) / 2;
      // Four lines, each one pixel high and two narrower than the last: widths 8, 6, 4 and 2.
      for (int i = 0; i < 4; ++i) FillRect({x + i, y + i, x + 8 - i, y + i + 1});
    }
  }
  UseDefaultColour();
}

bool CAnalPane::DoClick(Point point, const CMachineEvent&) {
  if (!mSettings) return true;
  const AnalysisDiagramBox hit =
      AnalysisDiagramHit(*mSettings, Scale(), {point.x - frame.left, point.y - frame.top});
  // A popup box opens its popup as the button comes up, as a button acts: opened while it
  // is down, the release would choose whichever item the popup shows under the pointer.
  mPressed = hit;
  // Titles go on to OpenBox at the press; field and kind boxes wait in mPressed for DoMouseUp.
  if (hit.kind == AnalysisDiagramBox::kLevelField || hit.kind == AnalysisDiagramBox::kColumnKind) return true;
  OpenBox(hit);
  return true;
}

void CAnalPane::DoMouseUp(const CMachineEvent& event) {
  const AnalysisDiagramBox pressed = mPressed;
  // Cleared before the popup opens, so one press leads to one popup even if another release
  // arrives meanwhile.
  mPressed = {};
  if (pressed.kind == AnalysisDiagramBox::kLevelField || pressed.kind == AnalysisDiagramBox::kColumnKind) OpenBox(pressed);
  CPanorama::DoMouseUp(event);
}

// Reads the settings without a check; DoClick has made sure of them before a box can get here.
void CAnalPane::OpenBox(const AnalysisDiagramBox& hit) {
  switch (hit.kind) {
    case AnalysisDiagramBox::kLevelTitle:
      EditTitle(hit.index, -1);
      break;
    case AnalysisDiagramBox::kColumnTitle:
      EditTitle(-1, hit.index);
      break;
    case AnalysisDiagramBox::kLevelField: {
      const std::vector<std::string> items = AnalysisLevelFieldItems(*mSettings);
      const std::string current = AnalysisLevelLabel(mSettings->levels[std::size_t(hit.index)], true);
      Hmenu menu = NewPopupMenu(0);
      // Position 1, the calculated item, stays preselected when no item matches the label, as with
      // a level whose label is its expression.
      std::int16_t preselected = 1;
      for (std::size_t n = 0; n < items.size(); ++n) {
        // Separators are added as menu items of their own, which keeps position n + 1 in the menu
        // equal to items[n]. Leaving them out of either list would make the choice below pick the
        // wrong field.
        AppendMenuItems(menu, items[n] == "-" ? "(-" : items[n], items[n] == "-");
        if (strcasecmp(items[n].c_str(), current.c_str()) == 0) preselected = std::int16_t(n + 1);
      }
      const std::int16_t chosen = PopUpMenuSelect(menu, LocalToScreen({hit.box.left + frame.left, hit.box.bottom + frame.top}),
                                                  preselected);
      DisposeMenu(menu);
      // A result of 0 or below means nothing was chosen, and the level is left as it is.
      if (chosen > 0 && std::size_t(chosen) <= items.size()) ChooseLevelField(hit.index, items[std::size_t(chosen - 1)]);
      break;
    }
    case AnalysisDiagramBox::kColumnKind: {
      Hmenu menu = NewPopupMenu(0);
      std::int16_t count = 0;
      // The kinds are read from 1 until a name comes back empty, so the menu position is itself
      // the kind. A gap in the names would cut the menu short.
      while (!AnalysisValueKindName(mSettings->flags, count + 1).empty()) {
        AppendMenuItems(menu, AnalysisValueKindName(mSettings->flags, count + 1), false);
        ++count;
      }
      const std::int16_t chosen =
          PopUpMenuSelect(menu, LocalToScreen({hit.box.left + frame.left, hit.box.bottom + frame.top}),
                          std::int16_t(mSettings->columns[std::size_t(hit.index)].kind));
      DisposeMenu(menu);
      if (chosen > 0) ChooseColumnKind(hit.index, chosen);
      break;
    }
    default:
      break;
  }
}

bool CAnalPane::ChooseLevelField(int level, const std::string& item) {
  if (!mSettings || level < 0 || level >= kAnalysisMaxLevels) return false;
  // An open title is stored first. Otherwise its old text would be written later over a title that
  // came with the new field.
  FinishTitle();
  if (item == kCalculatedItem) return EditCalculatedLevel(level);
  std::int16_t table = 0;
  std::uint16_t field = 0;
  if (!ParseAnalysisFieldItem(item, table, field)) return false;
  // SetAnalysisLevelField counts levels from 1, while the pane counts from 0.
  SetAnalysisLevelField(*mSettings, level + 1, table, field);
  // A level has either a field or an expression, so the old expression goes once a field is set.
  mSettings->levels[std::size_t(level)].expression.clear();
  Refresh();
  Changed();
  return true;
}

// Expects settings and a level in range; ChooseLevelField checks both before it comes here. The
// dialog works on the copy in spec, and the level is written after it is accepted.
bool CAnalPane::EditCalculatedLevel(int level) {
  AnalysisLevel& edited = mSettings->levels[std::size_t(level)];
  FieldDialogSpec spec;
  spec.kind = kColumnValue;
  spec.heading = edited.title;
  spec.text = edited.expression;
  // The names of the tables the expression may read, the source's last.
  const std::int16_t basis = (mSettings->flags & kAnalysisBasisLedger)     ? kLedgerTable
                             : (mSettings->flags & kAnalysisBasisJobSheet) ? kJobSheetTable
                                                                           : kTransactionTable;
  std::vector<std::int16_t> tables = {basis};
  if (basis == kTransactionTable) tables.push_back(kDetailTable);
  // The source table is added unless it is there already. For transactions over the name table the
  // list is transactions, details, names; for the ledger over itself it is one table.
  if (std::find(tables.begin(), tables.end(), mSettings->sourceTable) == tables.end())
    tables.push_back(mSettings->sourceTable);
  // A field name found in several tables is listed once, at its first place.
  for (std::int16_t table : tables)
    for (const std::string& name : SearchFieldNames(table))
      if (std::find(spec.fields.begin(), spec.fields.end(), name) == spec.fields.end()) spec.fields.push_back(name);
  spec.names = spec.fields;
  // Names of the related records the row reads are allowed too; a bad one shows as ERROR.
  spec.unknownAreErrors = false;
  // Cancelling or leaving the expression empty keeps the level as it was and sends nothing to the
  // owner.
  if (!RunCalculationDialog(spec) || spec.text.empty()) return false;
  edited.table = mSettings->sourceTable;
  // Field 0 is what makes the level a calculated one; AnalysisLevelLabel then shows the
  // expression.
  edited.field = 0;
  edited.expression = CutUTF8(spec.text, kAnalysisTextMax);
  // An emptied heading keeps the former title.
  if (!spec.heading.empty()) edited.title = CutUTF8(spec.heading, kLevelTitleMax - 1);
  Refresh();
  Changed();
  return true;
}

void CAnalPane::ChooseColumnKind(int column, std::int32_t kind) {
  if (!mSettings || column < 0 || column >= kAnalysisMaxColumns) return;
  FinishTitle();
  // Column numbers are 1-based here too, so the pane's index goes up by one.
  SetAnalysisColumnKind(*mSettings, column + 1, kind);
  Refresh();
  Changed();
}

void CAnalPane::EditTitle(int level, int column) {
  if (!mSettings) return;
  // Ends an earlier edit before mLevel and mColumn are set for the new one; otherwise the old text
  // would be stored under the new title.
  FinishTitle();
  Rect box;
  for (const AnalysisDiagramBox& each : AnalysisDiagram(*mSettings, Scale())) {
    if ((level >= 0 && each.kind == AnalysisDiagramBox::kLevelTitle && each.index == level) ||
        (column >= 0 && each.kind == AnalysisDiagramBox::kColumnTitle && each.index == column))
      box = each.box;
  }
  // The box stays empty when the diagram has no such title, such as a value column while the last
  // level runs across. No editor is made then, and mLevel and mColumn remain -1.
  if (box.IsEmpty()) return;
  mLevel = level;
  mColumn = column;
  const std::string title = level >= 0 ? mSettings->levels[std::size_t(level)].title
                                       : mSettings->columns[std::size_t(column)].title;
  mEditor = new CAdHocText;
  mEditor->maxLength = 31;
  mEditor->grows = false;
  const Rect cell = box.Offset(frame.left, frame.top);
  mEditor->InitOverCell(this, this, {cell.left, cell.top + 2, cell.right, cell.bottom - 2}, title);
}

// Does nothing without an open editor, so other methods can call it freely before they change
// something.
void CAnalPane::FinishTitle() {
  if (!mEditor || !mSettings) return;
  const std::string text = mEditor->GetText().substr(0, 32);
  if (mLevel >= 0) mSettings->levels[std::size_t(mLevel)].title = text;
  else if (mColumn >= 0) mSettings->columns[std::size_t(mColumn)].title = text;
  CAdHocText* editor = mEditor;
  // Forgotten before LeaveField, so that if leaving the field leads back here, the call returns at
  // once instead of storing and closing twice.
  mEditor = nullptr;
  mLevel = mColumn = -1;
  editor->LeaveField();
  // The pane takes the keys back, since the editor that had them is going away.
  BecomeTarget();
  Refresh();
  Changed();
}

void CAnalPane::EditNext(bool backwards) {
  // Level titles, then column titles (none across a table), round and round.
  const bool across = AnalysisLastLevelAcross(*mSettings);
  const int levels = mSettings->levelCount, columns = across ? 0 : mSettings->columnCount;
  const int count = levels + columns;
  if (count == 0) return;
  // Worked out before FinishTitle, which sets mLevel and mColumn back to -1.
  int at = mLevel >= 0 ? mLevel : levels + mColumn;
  FinishTitle();
  // Going back adds count - 1 so that the remainder is never negative. With 2 levels and 2
  // columns, the second column is place 3: Tab leads to place 0, the first level, and Shift+Tab
  // from there leads back to 3.
  at = (at + (backwards ? count - 1 : 1)) % count;
  if (at < levels) EditTitle(at, -1);
  else EditTitle(-1, at - levels);
}

// Tab, Return and Enter have a special meaning while a title is open; at other times they go to
// the base class like other keys.
void CAnalPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (mEditor && character == kTab) {
    // The high bit of the key state means the key is down now. Headless or without a window
    // system, Tab goes forward.
    const bool shift = !HeadlessFlag && gWindowSystem && (gWindowSystem->GetKeyState(VK_SHIFT) & 0x8000) != 0;
    return EditNext(shift);
  }
  if (mEditor && (character == kReturn || character == kEnter)) return FinishTitle();
  CPanorama::DoKeyDown(character, event);
}

// Polls the Control key and redraws when its state changes, not on each call, which would repaint
// the pane over and over.
void CAnalPane::Dawdle(std::uint32_t&) {
  const bool ctrl = !HeadlessFlag && gWindowSystem && (gWindowSystem->GetKeyState(VK_CONTROL) & 0x8000) != 0;
  if (ctrl == mCtrl) return;
  mCtrl = ctrl;
  Refresh();
}

// Stores a half-typed title before the base class deactivates the pane, so the text is not left in
// an open editor.
void CAnalPane::Deactivate() {
  FinishTitle();
  CPanorama::Deactivate();
}
