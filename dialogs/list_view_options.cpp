#include "dialogs/list_view_options.h"

#include <algorithm>
#include <cmath>

#include "foundation/blob_list.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/blob_clipboard.h"
#include "dialogs/calculation_record_kinds.h"
#include "dialogs/column_declarations.h"
#include "dialogs/list_layout.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/privileges.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "storage/schema.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kFirstTransactionField = 4;
constexpr std::int16_t kFirstUnlistedField = 128;
constexpr std::int16_t kNewColumnWidth = 90;
constexpr std::int16_t kLastShownField = 300;
constexpr std::size_t kHeadingLimit = 20, kCalculationLimit = 255;
constexpr char kCalculationEntry[] = "Heading [\"your calculation here\"]";
constexpr COLORREF kStretchRowColour = RGBColour(127, 127, 127);

const FieldDescriptor* Field(std::int16_t table, std::int16_t field) {
  if (!gCurrentSchema || table < 0 || table >= gCurrentSchema->tableCount) return nullptr;
  const TableDescriptor& descriptor = gCurrentSchema->tables[table];
  if (field < 0 || field >= descriptor.fieldCount) return nullptr;
  return &descriptor.fields[field];
}

std::string FieldName(std::int16_t table, std::int16_t field) {
  const FieldDescriptor* descriptor = Field(table, field);
  return descriptor && descriptor->name ? PStrToString(descriptor->name) : std::string();
}

bool IsTransactionColumn(std::int16_t table, std::int16_t field) {
  return table == kDetailTable && field <= -kFirstTransactionField && field != kCalculatedField;
}

// The table and field a column's number names: a detail list's negative numbers are
// transaction fields.
std::pair<std::int16_t, std::int16_t> FieldOfColumn(std::int16_t table, std::int16_t field) {
  if (IsTransactionColumn(table, field)) return {kTransactionTable, static_cast<std::int16_t>(-field)};
  return {table, field};
}

void AddTableFields(std::vector<OfferedField>& out, std::int16_t table, bool debug, bool negative) {
  if (!gCurrentSchema || table < 0 || table >= gCurrentSchema->tableCount) return;
  const TableDescriptor& descriptor = gCurrentSchema->tables[table];
  const std::int16_t last = negative ? descriptor.fieldCount : std::min(descriptor.fieldCount, kFirstUnlistedField);
  for (std::int16_t field = kFirstTransactionField; field < last; ++field) {
    const FieldDescriptor& f = descriptor.fields[field];
    if (((f.flags & kFieldHidden) && !debug) || !f.name) continue;
    out.push_back({PStrToString(f.name), negative ? static_cast<std::int16_t>(-field) : field});
  }
}

ListFontPreferencesOpener sFontOpener = nullptr;

bool ExpressionsAllowed(bool quiet) { return RecordPrivilegeCheck(kExpressionEvaluationPrivilege, quiet); }

}  // namespace

std::vector<OfferedField> OfferedListFields(std::int16_t table, bool debug, bool calculations) {
  std::vector<OfferedField> fields;
  AddTableFields(fields, table, debug, false);
  if (table == kDetailTable) AddTableFields(fields, kTransactionTable, debug, true);
  std::stable_sort(fields.begin(), fields.end(), [](const OfferedField& a, const OfferedField& b) { return a.name < b.name; });
  if (calculations) fields.push_back({kCalculationEntry, kCalculatedField});
  return fields;
}

char ColumnKindOfField(std::int16_t table, std::int16_t field) {
  const auto [fieldTable, number] = FieldOfColumn(table, field);
  const FieldDescriptor* descriptor = number >= 0 ? Field(fieldTable, number) : nullptr;
  if (!descriptor) return 'L';
  switch (descriptor->type) {
    case kLongField:
    case kShortField:
      return 'R';
    case kFourCharField:
    case kTwoCharField:
    case kBooleanField:
    case kCharField:
    case kByteField:
      return 'C';
    case kMoneyField:
    case kDoubleField:
    case kFloatField:
      return 'D';
    default:
      return 'L';
  }
}

std::string ViewColumnRowText(std::int16_t table, const ViewColumnItem& item) {
  if (item.field == kCalculatedField) return item.text;
  if (item.field > kLastShownField) return {};
  if (item.field < 0 && !IsTransactionColumn(table, item.field)) return "<special>";
  const auto [fieldTable, number] = FieldOfColumn(table, item.field);
  const std::string name = "[" + FieldName(fieldTable, number) + "]";
  return item.text.empty() ? name : item.text + " " + name;
}

// ---- The editor ----

ListViewOptionsEditor::ListViewOptionsEditor(ListViewParameters& parameters, double screenScale)
    : mParameters(parameters), mScale(screenScale), mLibrary(new CBlobList) {
  mLibrary->Init();
  LoadColumnLibrary(parameters.table, *mLibrary);
}

ListViewOptionsEditor::~ListViewOptionsEditor() {
  mLibrary->DisposeItems();
  mLibrary->Dispose();
}

void ListViewOptionsEditor::Fill() {
  items.clear();
  for (const RecordListColumn& column : mParameters.columns.columns) {
    ViewColumnItem item;
    item.text = column.title.value_or("");
    if (!column.expression.empty()) item.text += " [" + column.expression + "]";
    item.kind = column.kind;
    item.field = column.field;
    item.width = column.width;
    items.push_back(std::move(item));
  }
  stretch = mParameters.columns.stretch;
}

std::int32_t ListViewOptionsEditor::Add(const OfferedField& field) {
  ViewColumnItem item;
  item.text = field.name;
  item.field = field.field;
  item.width = kNewColumnWidth;
  item.kind = field.field == kCalculatedField ? 'L' : ColumnKindOfField(mParameters.table, field.field);
  items.push_back(std::move(item));
  return static_cast<std::int32_t>(items.size()) - 1;
}

bool ListViewOptionsEditor::CanRemove(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(items.size()) || row == stretch) return false;
  const std::int16_t field = items[static_cast<std::size_t>(row)].field;
  return field >= 0 || field == kCalculatedField || IsTransactionColumn(mParameters.table, field);
}

void ListViewOptionsEditor::Remove(std::int32_t row) {
  if (!CanRemove(row)) return;
  items.erase(items.begin() + row);
  if (row < stretch) --stretch;
}

void ListViewOptionsEditor::Move(std::int32_t from, std::int32_t to) {
  const auto count = static_cast<std::int32_t>(items.size());
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  const ViewColumnItem moved = items[static_cast<std::size_t>(from)];
  items.erase(items.begin() + from);
  items.insert(items.begin() + to, moved);
  // The stretch column follows its column.
  if (stretch == from) stretch = static_cast<std::int16_t>(to);
  else if (from < stretch && stretch <= to) --stretch;
  else if (to <= stretch && stretch < from) ++stretch;
}

std::int16_t ListViewOptionsEditor::AlignmentLine(char kind) {
  switch (kind) {
    case 'C':
      return 2;
    case 'R':
      return 3;
    case 'D':
      return 4;
    default:
      return 1;
  }
}

void ListViewOptionsEditor::SetAlignment(std::int32_t row, std::int16_t line) {
  static constexpr char kKinds[] = {'L', 'C', 'R', 'D'};
  if (row < 0 || row >= static_cast<std::int32_t>(items.size()) || line < 1 || line > 4) return;
  items[static_cast<std::size_t>(row)].kind = kKinds[line - 1];
}

void ListViewOptionsEditor::ResetToDefaults() {
  mParameters.columns = LoadColumnWidths(mParameters.declarationId, mScale);
  Fill();
}

ColumnTable ListViewOptionsEditor::Columns() const {
  ColumnTable table;
  for (const ViewColumnItem& item : items) {
    RecordListColumn column;
    column.field = item.field;
    column.kind = item.kind;
    column.width = item.width;
    std::string title, expression;
    if (item.field == kCalculatedField && SplitTitleAndExpression(item.text, title, expression)) {
      column.title = title;
      column.expression = expression;
    } else if (!item.text.empty()) {
      column.title = item.text;
    }
    table.columns.push_back(std::move(column));
  }
  table.stretch = stretch < static_cast<std::int16_t>(items.size()) ? stretch : -1;
  return table;
}

std::vector<std::string> ListViewOptionsEditor::CollectionNames() const { return ColumnSetNames(*mLibrary); }

bool ListViewOptionsEditor::Load(const std::string& name) {
  ColumnTable loaded;
  if (!LoadColumnSet(*mLibrary, name, mScale, loaded)) return false;
  const bool calculated = std::any_of(loaded.columns.begin(), loaded.columns.end(),
                                      [](const RecordListColumn& c) { return c.IsCalculated(); });
  if (calculated && !ExpressionsAllowed(false)) return false;
  mParameters.columns = std::move(loaded);
  Fill();
  return true;
}

void ListViewOptionsEditor::Save(const std::string& name) { StoreColumnSet(*mLibrary, name, Columns(), mScale); }

bool ListViewOptionsEditor::Delete(const std::string& name) { return RemoveColumnSet(*mLibrary, name); }

void ListViewOptionsEditor::CopyCollections(const std::vector<std::string>& names, CBlobList& clip) {
  AddColumnSetsToClip(*mLibrary, names, mParameters.table, clip);
}

bool ListViewOptionsEditor::PasteCollections(CBlobList& clip) {
  std::vector<std::string> sets;
  if (!ColumnSetsOfClip(clip, mParameters.table, sets)) return false;
  for (const std::string& set : sets) {
    // A collection's layout follows its length-prefixed name.
    const std::size_t start = set.empty() ? 0 : 1 + static_cast<std::uint8_t>(set[0]);
    if (LayoutHasCalculatedColumn(set, start) && !ExpressionsAllowed(false)) return true;
  }
  for (const std::string& set : sets) StoreColumnSetBytes(*mLibrary, set);
  return true;
}

void ListViewOptionsEditor::Commit() {
  mParameters.columns = Columns();
  SaveColumnLibrary(mParameters.table, *mLibrary);
}

// ---- The list panes ----

void CViewFieldList::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  if (GetText(row, column) == "(-") {
    SetForeColour(kListGridLine, 1.0f);
    const std::int32_t middle = (cell.top + cell.bottom) / 2;
    FillRect({cell.left, middle, cell.right, middle + 1});
    return;
  }
  if (row != stretch) {
    CListPane::DrawCell(row, column, cell);
    return;
  }
  const std::string text = GetText(row, column);
  SetForeColour(kStretchRowColour, 1.0f);
  DrawText(text.data(), static_cast<std::int16_t>(text.size()), {cell.left + 3, cell.top, cell.right - 3, cell.bottom}, 'L');
}

// ---- The window ----

CTextRowsPane* CListViewOptions::Pane(std::int16_t item) const {
  return dynamic_cast<CTextRowsPane*>(GetPane(item, -1));
}

CTextRowsPane* CListViewOptions::MakeList(std::int16_t item, CTextRowsPane* pane, bool multiple) {
  CPane* placeholder = GetPane(item);
  const Rect place{placeholder->hEncl, placeholder->vEncl, placeholder->hEncl + placeholder->width,
                   placeholder->vEncl + placeholder->height};
  HideItem(item);
  ColumnTable table;
  RecordListColumn column;
  column.width = static_cast<std::int16_t>(place.Width());
  table.columns.push_back(column);
  table.stretch = 0;
  pane->Setup(window, this, this, place, std::move(table), 0, item, FIXEDLEFT, ELASTIC);
  pane->selection.flags = static_cast<std::uint16_t>(kListSelectable | kListLiveNotify | (multiple ? 0 : kListSingle));
  items[static_cast<std::size_t>(item - 1)].pane = pane;
  return pane;
}

void CListViewOptions::Setup(void* parameter) {
  mParameters = static_cast<ListViewParameters*>(parameter);
  mEditor = new ListViewOptionsEditor(*mParameters, scale);
  mOffered = OfferedListFields(mParameters->table, SupportDebugMode(), ExpressionsAllowed(true));
  CTextRowsPane* fields = MakeList(L_FIELDS, new CTextRowsPane, false);
  std::vector<std::string> names;
  for (const OfferedField& field : mOffered) names.push_back(field.name);
  fields->SetRows(std::move(names));
  fields->onDoubleClick = [this] { ClickItem(B_COPY, true); };
  mOrder = static_cast<CViewFieldList*>(MakeList(L_ORDER, new CViewFieldList, false));
  mOrder->onReorder = [this](std::int32_t from, std::int32_t to) {
    TakeHeading();
    mEditor->Move(from - 1, to - 1);
    ShowColumns();  // the pane then highlights the moved row and tells the window
  };
  mOrder->onDoubleClick = [this] {
    const std::int32_t row = SelectedColumn();
    if (row >= 0 && mEditor->items[static_cast<std::size_t>(row)].field == kCalculatedField) ItemHit(B_EDIT);
  };
  MakeList(L_LIBRARY, new CTextRowsPane, true);
  ShowLibrary();
}

bool CListViewOptions::Before(void* parameter) {
  mEditor->Fill();
  ShowColumns();
  ShowSelectedColumn();
  const bool result = CForm::Before(parameter);
  mOrder->BecomeTarget();
  AdjustControls();
  return result;
}

void CListViewOptions::After() {
  TakeHeading();
  mEditor->Commit();
  CForm::After();
}

void CListViewOptions::Dispose() {
  delete mEditor;
  mEditor = nullptr;
  CForm::Dispose();
}

std::int32_t CListViewOptions::SelectedColumn() const {
  if (!mOrder) return -1;
  for (std::int32_t row = 0; row < mOrder->Rows(); ++row)
    if (mOrder->selection.IsSelected(row)) return row;
  return -1;
}

std::vector<std::string> CListViewOptions::HighlightedCollections() const {
  std::vector<std::string> names;
  CTextRowsPane* library = Pane(L_LIBRARY);
  if (!library) return names;
  for (std::int32_t row = 0; row < library->Rows(); ++row)
    if (library->selection.IsSelected(row)) names.push_back(library->rows[static_cast<std::size_t>(row)]);
  return names;
}

void CListViewOptions::ShowColumns() {
  std::vector<std::string> texts;
  for (const ViewColumnItem& item : mEditor->items) texts.push_back(ViewColumnRowText(mParameters->table, item));
  mOrder->stretch = mEditor->stretch;
  mOrder->SetRows(std::move(texts));
}

void CListViewOptions::ShowLibrary() {
  if (CTextRowsPane* library = Pane(L_LIBRARY)) library->SetRows(mEditor->CollectionNames());
}

void CListViewOptions::ShowSelectedColumn() {
  const std::int32_t row = SelectedColumn();
  if (row < 0) {
    SetTextString(E_NAME, "");
    DisableItem(E_NAME);
    DisableItem(M_ALIGN);
    DisableItem(B_EDIT);
    return;
  }
  const ViewColumnItem& item = mEditor->items[static_cast<std::size_t>(row)];
  const bool calculated = item.field == kCalculatedField;
  SetTextString(E_NAME, item.text.substr(0, calculated ? kCalculationLimit : kHeadingLimit));
  if (calculated) {
    DisableItem(E_NAME);
    EnableItem(B_EDIT);
  } else {
    EnableItem(E_NAME);
    DisableItem(B_EDIT);
  }
  SetPopupItem(M_ALIGN, ListViewOptionsEditor::AlignmentLine(item.kind));
  EnableItem(M_ALIGN);
}

// The heading field's text becomes the selected field column's heading.
void CListViewOptions::TakeHeading() {
  const std::int32_t row = SelectedColumn();
  if (row < 0) return;
  ViewColumnItem& item = mEditor->items[static_cast<std::size_t>(row)];
  if (item.field == kCalculatedField) return;
  const std::string text = GetTextString(E_NAME).substr(0, kHeadingLimit);
  if (text == item.text) return;
  item.text = text;
  mOrder->rows[static_cast<std::size_t>(row)] = ViewColumnRowText(mParameters->table, item);
  mOrder->InvalidateRow(row);
}

bool CListViewOptions::ValidateField(std::int16_t item) {
  if (item == E_NAME) TakeHeading();
  return CForm::ValidateField(item);
}

void CListViewOptions::ItemHit(std::int16_t item) {
  switch (item) {
    case B_RESET:
      mEditor->ResetToDefaults();
      ShowColumns();
      ShowSelectedColumn();
      break;
    case B_COPY: {
      CTextRowsPane* fields = Pane(L_FIELDS);
      for (std::int32_t row = 0; fields && row < fields->Rows(); ++row) {
        if (!fields->selection.IsSelected(row)) continue;
        const std::int32_t added = mEditor->Add(mOffered[static_cast<std::size_t>(row)]);
        ShowColumns();
        mOrder->selection.SelectRow(added, false, true);
        mOrder->ScrollToRow(added);
        ShowSelectedColumn();
        break;
      }
      break;
    }
    case B_CLEAR: {
      TakeHeading();
      mEditor->Remove(SelectedColumn());
      ShowColumns();
      ShowSelectedColumn();
      break;
    }
    case L_ORDER:
      ShowSelectedColumn();
      break;
    case E_NAME:
      TakeHeading();
      break;
    case M_ALIGN:
      mEditor->SetAlignment(SelectedColumn(), GetPopupItem(M_ALIGN));
      break;
    case B_EDIT: {
      const std::int32_t row = SelectedColumn();
      if (row < 0 || !ExpressionsAllowed(false)) break;
      ViewColumnItem& column = mEditor->items[static_cast<std::size_t>(row)];
      std::string title, expression;
      SplitTitleAndExpression(column.text, title, expression);
      // The Calculation window edits the column's heading and value; the other columns'
      // names are not known to it, so unknown names are not refused.
      FieldDialogSpec spec;
      spec.kind = kColumnValue;
      spec.heading = title;
      spec.text = expression;
      spec.fields = TableFieldNames(mParameters->table);
      spec.names = spec.fields;
      spec.unknownAreErrors = false;
      if (!RunCalculationDialog(spec)) break;
      column.text = spec.heading + " [" + spec.text + "]";
      ShowColumns();
      mOrder->selection.SelectRow(row, false, true);
      ShowSelectedColumn();
      break;
    }
    case B_FONT:
      if (sFontOpener) sFontOpener();
      break;
    case B_LOAD: {
      const std::vector<std::string> names = HighlightedCollections();
      if (!names.empty() && mEditor->Load(names.front())) {
        ShowColumns();
        ShowSelectedColumn();
      }
      break;
    }
    case B_SAVE: {
      TakeHeading();
      const std::optional<AskAnswers> answers = ask(CollectionNameQuestion());
      if (!answers || !answers->accepted || answers->Text("Name").empty()) break;
      mEditor->Save(answers->Text("Name"));
      ShowLibrary();
      break;
    }
    case B_DELETE: {
      const std::vector<std::string> names = HighlightedCollections();
      if (!names.empty() && mEditor->Delete(names.front())) ShowLibrary();
      break;
    }
    default:
      break;
  }
  CForm::ItemHit(item);
}

void CListViewOptions::AdjustControls() {
  CForm::AdjustControls();
  if (!mEditor) return;
  if (mEditor->CanRemove(SelectedColumn())) {
    EnableItem(B_CLEAR);
  } else {
    DisableItem(B_CLEAR);
  }
  valid = !mEditor->items.empty();
  if (valid) {
    EnableItem(B_OK);
  } else {
    DisableItem(B_OK);
  }
}

void CListViewOptions::CopyCollections() {
  OwnedBlobList clip;
  mEditor->CopyCollections(HighlightedCollections(), clip.list);
  PutBlobListOnClipboard(ListClipboard(), clip.list);
}

void CListViewOptions::PasteCollections() {
  OwnedBlobList clip;
  if (!GetBlobListFromClipboard(ListClipboard(), clip.list) || !mEditor->PasteCollections(clip.list)) {
    DoAlert("Can't paste column settings", "Not a compatible column definition", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return;
  }
  ShowLibrary();
}

void CListViewOptions::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kCopyListViewSettingsCommand:
      CopyCollections();
      return;
    case kPasteListViewSettingsCommand:
      PasteCollections();
      return;
    default:
      CForm::DoCommand(command, a, b);
  }
}

void CListViewOptions::UpdateMenus() {
  if (BlobListOnClipboard(ListClipboard())) {
    EnableMenuCommand(kPasteListViewSettingsCommand);
    if (gBartender) gBartender->SetCmdText(kPasteListViewSettingsCommand, "Paste List Column Settings...");
  }
  if (!HighlightedCollections().empty()) EnableMenuCommand(kCopyListViewSettingsCommand);
  CForm::UpdateMenus();
}

const std::vector<std::string>& CollectionNameQuestion() {
  static const std::vector<std::string> question = {"Name for this custom column set:", "text", "Name", "Unnamed"};
  return question;
}

void SetListFontPreferencesOpener(ListFontPreferencesOpener opener) { sFontOpener = opener; }

bool RunListViewOptions(ListViewParameters& parameters) {
  // The items fill "Available fields for ^1", "Fields to be displayed in ^0" and "Your
  // collections for ^1" as the window is built.
  Str255 view, table;
  StringToPStr("current list view", view);
  StringToPStr(parameters.tableName, table);
  ParamText(view, table, nullptr, nullptr);
  auto* form = new CListViewOptions;
  return RunModalForm(form, kListViewOptionsForm, &parameters, nullptr);
}
