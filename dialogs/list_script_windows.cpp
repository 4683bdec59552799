/*
 * Answers script calls and script events about what open windows hold: lists, editable grids,
 * popups, edit fields and pictures. A list travels as a CListPane reference that may really be a
 * grid, so the methods turn it back into a CPane and cast to the kind they can serve, with a
 * neutral answer or an error code for the rest. Script references are pane addresses, matched
 * against the panes of open windows before use. Other methods open list windows, fill lists from
 * text and run code checks on fields. The two install functions at the end hand static answer
 * objects to the framework and register the pane makers, which has to happen before forms ask for
 * lists.
 */
#include "dialogs/list_script_windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "controls/edit_text.h"
#include "foundation/log.h"
#include "dialogs/auto_fill.h"
#include "dialogs/choice_list.h"
#include "dialogs/code_field_check.h"
#include "foundation/pstring.h"
#include "dialogs/custom_file_list.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_view_options.h"
#include "dialogs/printing_window_hooks.h"
#include "dialogs/rec_list.h"
#include "dialogs/script_edit_list.h"
#include "dialogs/script_list.h"
#include "dialogs/script_popups.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "ui/framework/desktop.h"
#include "dialogs/file_list.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "documents/document_hooks.h"
#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/builtin_strings.h"
#include "foundation/str_case.h"
#include "foundation/gdiplus_image.h"
#include "output/mail_sending.h"
#include "output/spool_mail.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/text_builtins.h"
#include "script/global_value_source.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int16_t kWindowDesignerForm = 3003;

// The seam names a list by an opaque CListPane pointer; here it is always the list's pane
// (a CListPane or a CEditCList) and is only ever turned back into that pane.
CListPane* Token(CPane* pane) { return reinterpret_cast<CListPane*>(pane); }
// Exact inverse of Token. Because the pointer may be a grid in disguise, no CListPane member may
// be touched through the token itself; go through Grid or Plain, whose dynamic_cast finds the real
// type.
CPane* PaneOf(CListPane& token) { return reinterpret_cast<CPane*>(&token); }
// Null when the list is not a grid. Callers turn that null into their answer for plain lists, so a
// new grid method needs such an answer too.
CEditCList* Grid(CListPane& token) { return dynamic_cast<CEditCList*>(PaneOf(token)); }
CListPane* Plain(CListPane& token) { return dynamic_cast<CListPane*>(PaneOf(token)); }

// A grid's current cell; none for both when the list is not a grid.
void GridCell(CListPane& token, std::int32_t& row, std::int32_t& column, std::int32_t none) {
  // Both outputs are set before the cast, so a caller never reads an unset value when the list is
  // plain.
  row = column = none;
  if (CEditCList* grid = Grid(token)) {
    row = grid->currentCell.row;
    column = grid->currentCell.column;
  }
}

// A list an open window (not the window designer) holds as one of its items.
struct HeldList {
  CForm* window = nullptr;
  // Counted from 1, as the form counts its items; 0 goes with a null window.
  std::int16_t item = 0;
  // The inner list as ScriptListOfPane gives it, not the frame around it.
  CPane* list = nullptr;
};

// The first held list that matches; none found: all null.
template <typename Match>
HeldList FindHeldList(Match match) {
  for (CForm* form : OpenForms()) {
    // Forms with id 0 are passed over along with the designer, so a list inside one has no holder
    // and no script reference finds it.
    if (form->GetFormID() == 0 || form->GetFormID() == kWindowDesignerForm) continue;
    // Items are tried in ascending order and the search ends at the first match, so a list
    // reachable through two items is reported under the lower number.
    for (std::int16_t n = 1; n <= form->ItemCount(); ++n)
      if (CPane* list = ScriptListOfPane(form->GetPane(n)); list && match(list)) return {form, n, list};
  }
  return {};
}

// Compares addresses only and never reads through the pointer given, so it works for any pane
// address.
HeldList HolderOf(const CPane* list) {
  return FindHeldList([list](const CPane* held) { return held == list; });
}

// Any kind without a case of its own, like kPlainList, ends at the CTextRowsPane after the switch.
CPane* MakeListPane(CForm&, ListPaneKind kind) {
  switch (kind) {
    case ListPaneKind::kScriptEditList: return new CScriptEditCList;
    // Goes through the window type registry, so the pane made is the CScriptListPane that
    // InstallListScriptWindows registered. The cast gives null if the registered type is not a
    // CPane.
    case ListPaneKind::kColumnList: return dynamic_cast<CPane*>(new_by_enum(kColumnListType));
    case ListPaneKind::kPlainList: break;
  }
  return new CTextRowsPane;
}

CScriptListPane* ScriptPlainList(CListPane& token) { return dynamic_cast<CScriptListPane*>(PaneOf(token)); }

}  // namespace

// Frames are opened up first, because scripts work with the list inside and not with the frame. A
// null pane fails each cast and comes back as null, so callers may pass the result of GetPane
// unchecked.
CPane* ScriptListOfPane(CPane* pane) {
  if (auto* frame = dynamic_cast<CEdList*>(pane)) return frame->list;
  if (auto* frame = dynamic_cast<CRecList*>(pane)) return frame->list;
  if (dynamic_cast<CListPane*>(pane) || dynamic_cast<CEditCList*>(pane)) return pane;
  return nullptr;
}

// Returns noErr even when the window did not open; the script can tell only by the zero reference.
// When the definition is not found, the reference is left as it was.
std::int16_t CListScriptWindows::CreateListWindow(const ScriptListWindow& list, ScriptHandle& reference) {
  // Done before anything can fail, so a result left by an earlier custom window cannot be taken
  // for this one's.
  ClearCustomWindowResult();
  std::string bytes;
  if (!FindCustomWindowDefinition(list.name, bytes)) return kWindowNoDefinition;
  auto* window = new CCustomFileList(list, std::move(bytes), false);
  GiveWindowProperties(*window, list.properties);
  // From here the pointer may be dangling, so it serves only as a search key until
  // FindWindowForObject has confirmed it.
  window->InitForm(kDocumentCustomWindow, nullptr, nullptr);
  // A window that did not open has gone already: its reference names nothing.
  if (!FindWindowForObject(window)) {
    reference = 0;
    return noErr;
  }
  // The script's columns stay where it put them.
  if (window->frameOwner && window->frameOwner->heading) window->frameOwner->heading->columnsFixed = true;
  reference = HandleForWindow(*window);
  return noErr;
}

// Runs the window to its end before returning and hands back the text the window left as the
// custom window result. On either early return the caller's result is untouched.
std::int16_t CListScriptWindows::RunModalListWindow(const ScriptListWindow& list, std::string& result) {
  ClearCustomWindowResult();
  std::string bytes;
  if (!FindCustomWindowDefinition(list.name, bytes)) return kWindowNoDefinition;
  // Has to come before the window is made, since the constructor takes the definition bytes by
  // move and leaves nothing to inspect.
  if (!DefinitionStartsWithList(bytes)) {
    LogMessage("[ERROR] Item #1 on the form MUST be a list object");
    return kWindowNoDefinition;
  }
  auto* window = new CCustomFileList(list, std::move(bytes), true);
  GiveWindowProperties(*window, list.properties);
  // The window pointer is not used after this call; the answer is read from the shared custom
  // window result instead.
  RunModalForm(window, kModalCustomWindow, nullptr, nullptr);
  result = CustomWindowResult();
  return noErr;
}

std::int32_t CListScriptWindows::FindRecordsInListWindow(CForm& window, const std::string& search) {
  auto* list = dynamic_cast<CFileList*>(&window);
  // -1 stands for a window that cannot be searched this way, which keeps it apart from a search
  // that was run.
  return list && list->GetWindowCategory() == 1 ? FindRecordsInList(*list, search) : -1;
}

// Hands out the list's own record object after loading the row into it, not a fresh one, so a
// later call for another row can change what an earlier pointer shows. In a list of 10 rows, rows
// 0 to 9 are accepted and 10 gives null.
CRecord* CListScriptWindows::ListRowRecord(CListPane& list, std::int32_t row) {
  auto* records = dynamic_cast<CRecordList*>(Plain(list));
  CRecord* record = records ? records->Record() : nullptr;
  if (!record || row < 0 || row >= records->Rows()) return nullptr;
  return record->LoadAt(row) ? record : nullptr;
}

namespace {

// The Show command of each table's list window that DisplaySelection opens.
struct TableListCommand {
  std::int16_t table;
  std::int32_t command;
};
// A table without a row here cannot be displayed: DisplaySelection returns without doing anything.
// Keep one row for each table, as the search stops at the first.
constexpr TableListCommand kTableListCommands[] = {
    {kAccountTable, 12503}, {kDepartmentTable, 12504}, {kTransactionTable, 2007}, {kDetailTable, 12517},
    {kNameTable, 12514},    {kProductTable, 12520},    {kJobTable, 12521},
    {kJobSheetTable, 12515}, {kAssetTable, 12522},     {kAssetCatTable, 12523}};

}  // namespace

// Opens the table's list window by command, then either replaces the records it shows or narrows
// them to the ones given. Every failure on the way is silent.
void CListScriptWindows::DisplaySelection(CSelection& records, const std::string& view, bool replace) {
  const auto found = std::find_if(std::begin(kTableListCommands), std::end(kTableListCommands),
                                  [&](const TableListCommand& row) { return row.table == records.TableNumber(); });
  if (found == std::end(kTableListCommands) || !OpenListWindow(found->command) || !gDesktop) return;
  // OpenListWindow tells only whether it worked, so the window is picked up as the front one.
  CWindow* front = gDesktop->FirstShownWindow();
  auto* list = dynamic_cast<CFileList*>(front ? front->Director() : nullptr);
  // The front window may be another one than expected, so its table is compared before its records
  // are changed. The selection and the frame are both needed further down.
  if (!list || list->Kind().table != records.TableNumber() || !list->Selection() || !list->frameOwner) return;
  if (!view.empty()) list->ShowView(view);
  if (replace) {
    list->ShowFoundRecords(records, 0, true);
    return;
  }
  // With records 1, 2, 3 and 5 in the window and 2, 5 and 9 given, 2 and 5 remain. The selection
  // is changed behind the list's back, so the rows are reloaded first, then sorted again, and the
  // status is brought up to date last.
  list->Selection()->IntersectWith(&records);
  list->frameOwner->list->ReloadRows();
  list->frameOwner->DoCommand(kResortCommand);
  list->frameOwner->UpdateStatus();
}

CListPane* CListScriptWindows::FindListForHandle(ScriptHandle handle) {
  // The handle is compared with the addresses of live panes and never turned into a pointer, so a
  // reference to a closed list simply finds nothing.
  const HeldList held =
      FindHeldList([handle](const CPane* list) { return ScriptHandle(reinterpret_cast<std::uintptr_t>(list)) == handle; });
  if (held.list) return Token(held.list);
  // The grid whose columns are being built is named while its window's scripts add to them.
  CEditList* building = GridTakingAppendages();
  // The cast to CPane comes before the address is taken, as in HandleForList; the address of a
  // derived object need not equal that of its base, and the two would then fail to match.
  return building && ScriptHandle(reinterpret_cast<std::uintptr_t>(static_cast<CPane*>(building))) == handle
             ? Token(building)
             : nullptr;
}

// Works on a CEditList only, which is narrower than what Grid accepts; other lists answer false.
bool CListScriptWindows::AppendUserColumn(CListPane& list, const std::string& field, const std::string& spec) {
  auto* grid = dynamic_cast<CEditList*>(PaneOf(list));
  // The leading :: is needed because the member of the same name hides the free function.
  return grid && ::AppendUserColumn(*grid, field, spec);
}

ScriptHandle CListScriptWindows::HandleForList(CListPane& list) {
  // The number is the pane's address, so it stays the same for as long as the pane lives. Its form
  // must match the comparisons in FindListForHandle.
  return ScriptHandle(reinterpret_cast<std::uintptr_t>(PaneOf(list)));
}

// Null when no open window holds the list, which includes a grid still being built that
// FindListForHandle can already name.
CForm* CListScriptWindows::ListWindow(CListPane& list) { return HolderOf(PaneOf(list)).window; }

// Null both for an unknown name and for a named item that holds no list.
CListPane* CListScriptWindows::FindItemPane(CForm& window, const std::string& name) {
  const std::int16_t item = window.FindItemIndex(name);
  if (item < 1) return nullptr;
  CPane* list = ScriptListOfPane(window.GetPane(item, -1));
  return list ? Token(list) : nullptr;
}

std::string CListScriptWindows::ListItemName(CForm& window, CListPane& list) {
  const HeldList held = HolderOf(PaneOf(list));
  // A list held by another window gives an empty name, even though its holder was found.
  return held.window == &window ? window.GetItemName(held.item) : std::string();
}

// Tells that the list is a grid, not that a given cell can be changed; IsCellEditable answers
// that.
bool CListScriptWindows::IsEditable(CListPane& list) { return Grid(list) != nullptr; }

std::int32_t CListScriptWindows::RowCount(CListPane& list) {
  if (CEditCList* grid = Grid(list)) return grid->rowCount;
  CListPane* plain = Plain(list);
  return plain ? plain->Rows() : 0;
}

std::int32_t CListScriptWindows::ColumnCount(CListPane& list) {
  if (CEditCList* grid = Grid(list)) return static_cast<std::int32_t>(grid->columns.size());
  CListPane* plain = Plain(list);
  return plain ? static_cast<std::int32_t>(plain->columns.columns.size()) : 0;
}

// Plain lists answer -1 even for a title they do show, since the search is the grid's own.
std::int32_t CListScriptWindows::FindColumn(CListPane& list, const std::string& name) {
  CEditCList* grid = Grid(list);
  return grid ? grid->FindColumn(name) : -1;
}

// Uses -1 for no cell, where CurrentCell of the event queries uses 0.
void CListScriptWindows::FocusCell(CListPane& list, std::int32_t& row, std::int32_t& column) {
  GridCell(list, row, column, -1);
}

// Grids answer -1, because they have a current cell instead of a row selection.
std::int32_t CListScriptWindows::FirstHighlightedRow(CListPane& list) {
  CListPane* plain = Plain(list);
  return plain ? plain->selection.First() : -1;
}

// For a list that is not a grid the text is left untouched and the error speaks of the index;
// SetCellText reports a field that may not change instead.
OSErr CListScriptWindows::GetCellText(CListPane& list, std::int32_t row, std::int32_t column, std::string& text) {
  CEditCList* grid = Grid(list);
  return grid ? grid->GetCellText(row, column, text) : kWindowInvalidIndex;
}

OSErr CListScriptWindows::SetCellText(CListPane& list, std::int32_t row, std::int32_t column,
                                      const std::string& text) {
  CEditCList* grid = Grid(list);
  return grid ? grid->SetCellText(row, column, text) : kWindowFieldMayNotChange;
}

std::int32_t CListScriptWindows::AllowedRowEdits(CListPane& list) {
  CEditCList* grid = Grid(list);
  return grid ? grid->AllowedRowEdits() : 0;
}

void CListScriptWindows::AddLine(CListPane& list) {
  if (CEditCList* grid = Grid(list)) grid->AddLine(false);
}

void CListScriptWindows::DeleteLine(CListPane& list, std::int32_t row) {
  if (CEditCList* grid = Grid(list)) grid->DeleteLine(row);
}

bool CListScriptWindows::IsCellEditable(CListPane& list, std::int32_t row, std::int32_t column) {
  CEditCList* grid = Grid(list);
  // The cell is built column first, the reverse of the parameter order: row 2, column 5 becomes
  // {5, 2}. Swapping them still compiles and addresses another cell.
  return grid && grid->IsCellEditable({column, row});
}

// True only if an editor is open afterwards, which is what SetCellSelection needs to have any
// effect.
bool CListScriptWindows::ActivateCell(CListPane& list, std::int32_t row, std::int32_t column) {
  CEditCList* grid = Grid(list);
  return grid && grid->ActivateCell({column, row}) && grid->editor;
}

void CListScriptWindows::SetCellSelection(CListPane& list, std::int32_t start, std::int32_t end) {
  CEditCList* grid = Grid(list);
  if (!grid || !grid->editor || !grid->editor->NativeWindow()) return;
  // By the rules of EM_SETSEL, 0 and -1 select the whole text, and a start of -1 removes the
  // selection.
  gWindowSystem->SendMessage(grid->editor->NativeWindow(), EM_SETSEL, WParam(start), LParam(end));
}

void CListScriptWindows::ExchangeRows(CListPane& list, std::int32_t rowA, std::int32_t rowB) {
  CEditCList* grid = Grid(list);
  if (!grid) return;
  grid->SwapLines(rowA, rowB);
  grid->Refresh();
}

bool CListScriptWindows::SortByColumn(CListPane& list, std::int32_t column, std::int16_t order) {
  CEditCList* grid = Grid(list);
  return grid && grid->SortByColumn(column, static_cast<std::uint32_t>(order));
}

// Rows outside the list are ignored. Grids are too, as they have no row selection.
void CListScriptWindows::SelectRow(CListPane& list, std::int32_t row, bool clearOld) {
  CListPane* plain = Plain(list);
  if (!plain || row < 0 || row >= plain->Rows()) return;
  // The second argument says whether to keep the old selection, hence the negation: clearOld true
  // passes false.
  plain->selection.SelectRow(row, !clearOld, true);
  plain->Refresh();
  // The selection was changed by code and not by the user, so the supervisor is told explicitly.
  plain->NotifySupervisor();
}

bool CListScriptWindows::CanTakeEditList(CForm& window, std::int16_t item) {
  return CanTakeScriptEditList(window, item);
}

OSErr CListScriptWindows::InsertEditList(CForm& window, std::int16_t item, const std::string& definition,
                                         const std::string* rows, bool autoAdd) {
  const GridDeclaration declaration = ParseEditColumnDefinition(definition);
  // Checked before the window is touched, so a definition without columns leaves the item as it
  // was.
  if (declaration.columns.empty()) return kWindowValueNotValid;
  // A null rows pointer becomes an empty optional, which keeps rows not given apart from rows
  // given as empty text. InsertList does the same.
  const bool done = InsertScriptEditList(window, item, declaration,
                                         rows ? std::optional<std::string>(*rows) : std::nullopt, autoAdd);
  return done ? noErr : kWindowValueNotValid;
}

bool CListScriptWindows::CanTakeList(CForm& window, std::int16_t item) { return CanTakeScriptList(window, item); }

OSErr CListScriptWindows::InsertList(CForm& window, std::int16_t item, const std::string& definition,
                                     const std::string* rows, const ScriptListMode& mode) {
  // Columns are parsed at the scale of the window they go into. An empty column list is not
  // refused here, unlike in InsertEditList.
  const bool done = InsertScriptList(window, item, ParseListColumnDefinition(definition, window.scale),
                                     rows ? std::optional<std::string>(*rows) : std::nullopt, mode);
  return done ? noErr : kWindowValueNotValid;
}

// 0 means the list was not made for a script, for example a record list.
std::int16_t CListScriptWindows::ScriptListKind(CListPane& list) {
  if (dynamic_cast<CScriptEditCList*>(PaneOf(list))) return kScriptEditList;
  return ScriptPlainList(list) ? kScriptPlainList : 0;
}

// Replaces rows only in the two kinds ScriptListKind recognises; other lists are left alone
// without a report.
void CListScriptWindows::SetListRows(CListPane& list, const std::string& rows) {
  if (auto* grid = dynamic_cast<CScriptEditCList*>(PaneOf(list))) {
    grid->SetLines(EditLinesOfText(rows));  // closes an open cell editor first
    grid->RevealCurrentCell();
    return;
  }
  if (CScriptListPane* plain = ScriptPlainList(list)) SetScriptListRows(*plain, rows);
}

// Columns are joined by tabs and each grid row ends in a newline, the last one too: two rows of
// three cells give "a\tb\tc\nd\te\tf\n". A plain list writes its own text.
std::string CListScriptWindows::ListRowsText(CListPane& list, bool highlightedOnly) {
  if (CListPane* plain = Plain(list)) return plain->RowsText(highlightedOnly);
  CEditCList* grid = Grid(list);
  if (!grid) return {};
  std::string text;
  for (std::int32_t row = 0; row < grid->rowCount; ++row) {
    // A grid has no highlighted rows, so its current row stands in; with row 1 current, the
    // example above yields only "d\te\tf\n".
    if (highlightedOnly && row != grid->currentCell.row) continue;
    for (std::size_t column = 0; column < grid->columns.size(); ++column)
      text += (column ? "\t" : "") + grid->GetText(row, static_cast<std::int32_t>(column));
    text += '\n';
  }
  return text;
}

std::string CListScriptWindows::ListColumnsText(CListPane& list) {
  const double scale = UIScaleFactor();
  // Tried before the general plain list, so that a script's list answers with ColumnsText and not
  // with ColumnLayoutText.
  if (CScriptListPane* plain = ScriptPlainList(list)) return plain->ColumnsText(scale);
  if (CListPane* other = Plain(list)) return other->ColumnLayoutText(scale);
  CEditCList* grid = Grid(list);
  return grid ? grid->ColumnLayoutText(scale) : std::string();
}

// Only a record list that belongs to a list window has highlighted records to give; anything else
// yields null.
CSelection* CListScriptWindows::HighlightedRecords(CListPane& list) {
  auto* records = dynamic_cast<CRecordList*>(PaneOf(list));
  CFileList* owner = records ? records->OwnerListWindow() : nullptr;
  return owner ? owner->HighlightedClone() : nullptr;
}

bool CListScriptWindows::AppendPopupItems(CForm& window, std::int16_t item, const std::string& items) {
  auto* popup = dynamic_cast<CPopup*>(window.GetPane(item, -1));
  if (popup) AppendScriptPopupItems(*popup, items);
  // True reports that the item is a popup, not that items were added. DeletePopupItems answers in
  // the same sense.
  return popup != nullptr;
}

bool CListScriptWindows::DeletePopupItems(CForm& window, std::int16_t item) {
  auto* popup = dynamic_cast<CPopup*>(window.GetPane(item, -1));
  if (popup) popup->DeleteAllItems();
  return popup != nullptr;
}

// The edit fields scripts reach are edit text items; the cell editor of a grid is no form
// item, so the completer and the checks cannot serve it.
CPane* CListScriptWindows::EditField(CForm& window, std::int16_t item) {
  return dynamic_cast<CXEditText*>(window.GetPane(item, -1));
}

void CListScriptWindows::CompleteFromValidationList(CPane& field, const std::string& list) {
  // The prefix turns the list into a rule string for the completer: "Size" is passed on as
  // "l=Size".
  if (auto* text = dynamic_cast<CXEditText*>(&field)) StartQueryAutoComplete(*text, "l=" + list);
}

void CListScriptWindows::CompleteFromTable(CPane& field, std::int16_t table) {
  if (auto* text = dynamic_cast<CXEditText*>(&field)) StartScriptTableAutoComplete(*text, table);
}

void CListScriptWindows::CompleteFromLines(CPane& field, const std::string& lines) {
  if (auto* text = dynamic_cast<CXEditText*>(&field)) StartLinesAutoComplete(*text, lines);
}

void CListScriptWindows::CompleteFromAccounts(CPane& field, bool offerDepartments) {
  auto* text = dynamic_cast<CXEditText*>(&field);
  if (!text) return;
  StartScriptTableAutoComplete(*text, kAccountTable);
  // The flag lives on the shared completer, so it can be set only after the start. The field is
  // compared because the start may have left no completer, or one that serves another field.
  if (gAutoComplete && gAutoComplete->field == text) gAutoComplete->accountFlag = offerDepartments;
}

bool CListScriptWindows::ValidateFieldText(CPane& field, const std::string& rule) {
  // A pane that is no edit text is still checked against the rule; it only misses the repaint that
  // follows.
  if (!ValidateWithString(&field, false, rule, ChooseValidationListItem)) return false;
  if (auto* text = dynamic_cast<CXEditText*>(&field)) text->Refresh();
  return true;
}

// Picks the check by table. Each works on the field's pane, except the department one, which works
// on a copy of the text. A table without a case fails the check.
bool CListScriptWindows::CheckCodeField(CPane& field, const ScriptCodeCheck& check) {
  auto* text = dynamic_cast<CXEditText*>(&field);
  if (!text) return false;
  switch (check.table) {
    case kAccountTable: {
      // Without byType the plain account check is enough; otherwise the wanted type, the list of
      // types and the choice setting are gathered for the check that knows types.
      if (!check.byType) return CheckAccountCode(*text, check.chooseExplicitly, check.offerDepartments, 0);
      AccountTypeCheck typed;
      typed.type = check.accountType;
      typed.types = check.accountTypes;
      typed.chooseExplicitly = check.chooseExplicitly;
      return CheckAccountCodeForCurrency(*text, typed, nullptr, 0);
    }
    case kDepartmentTable: {
      // The check may rewrite the code it is given, so it gets a copy limited to 32, and the field
      // is set from it only after success. A failed check leaves what the user typed.
      std::string code = CutUTF8(text->GetText(), 32);
      if (!CheckDepartmentCode("", code, 0)) return false;
      text->SetText(code);
      return true;
    }
    case kNameTable:
      return CheckNameCode(*text, nullptr, check.customerKind, check.supplierKind, true, false, 0);
    case kProductTable:
      return CheckProductCode(*text, check.allowNewProduct, false, 0);
    case kJobTable:
      return CheckJobCode(*text, 0);
    case kAssetCatTable:
      return CheckAssetCategoryCode(*text);
    default:
      return false;
  }
}

bool CListScriptWindows::SetEditListOptions(CListPane& list, const ScriptEditListOptions& options) {
  auto* grid = dynamic_cast<CScriptEditCList*>(Grid(list));
  if (!grid) return false;
  // Only options that are present are applied: with sorting given as false and the other two
  // absent, sorting is switched off and the rest keep their settings.
  if (options.sorting) grid->allowSorting = *options.sorting;
  if (options.additions) grid->allowAdditions = *options.additions;
  if (options.deletions) grid->allowDeletions = *options.deletions;
  return true;
}

std::string CListScriptWindows::RenderMailTemplate(const std::string& text, bool html) {
  // Must stay a named local: it works through its lifetime and has to last over the expansion in
  // both return paths.
  const StInlineEmbeddedErrors shownInPlace(html);
  // Against the records the running printing window's e-mail would send first.
  const PrintingWindowHooks* printing = CurrentPrintingWindowHooks();
  // Without a printing window that can name its mail records, the template is still expanded, only
  // with no table behind its names.
  if (!printing || !printing->mailRecords) return ExpandTemplateText(text, nullptr, html);
  std::uint32_t transaction = 0;
  std::string name;
  printing->mailRecords(transaction, name);
  // Kept in a variable because the expansion works with a pointer to its table.
  const MailNameTable names(transaction, name);
  return ExpandTemplateText(text, names.Table(), html);
}

namespace {

constexpr std::int16_t kPictureItemKind = 12;

CQTPicture* PictureItem(CForm& window, std::int16_t item) {
  // The range is tested first, so ItemKind is asked only about items 1 to ItemCount. Kind and pane
  // type must both fit.
  if (item < 1 || item > window.ItemCount() || window.ItemKind(item) != kPictureItemKind) return nullptr;
  return dynamic_cast<CQTPicture*>(window.GetPane(item, -1));
}

// The text after a prefix (ASCII case ignored), or nothing when the picture name lacks it.
std::optional<std::string> After(const std::string& spec, std::string_view prefix) {
  // The length test comes first so that a shorter name never matches. "product:AB12" after
  // "product:" gives "AB12" with its case kept, and "product:" alone gives an empty string, which
  // still counts as a match.
  if (spec.size() < prefix.size() || !StrCaseEqual(std::string_view(spec).substr(0, prefix.size()), prefix))
    return std::nullopt;
  return spec.substr(prefix.size());
}

// Shows the file when it was found, else nothing.
void ShowFile(CQTPicture& pane, bool found, const CFileSpec& file) {
  if (!found) return pane.ClearPicture();
  // A draggable picture takes the path through its own setter; other panes are emptied first and
  // then given the path and the flag directly.
  if (auto* draggable = dynamic_cast<CDraggablePicture*>(&pane)) return draggable->SetImageFile(file.GetPathString());
  pane.ClearPicture();
  pane.filePath = file.GetPathString();
  pane.hasFile = true;
}

// Shows picture bytes (a picture fetched from a server document), else nothing.
void ShowData(CQTPicture& pane, bool found, const std::string& data) {
  // Empty bytes count as not found, so a fetch that succeeds with no data also clears the pane.
  if (!found || data.empty()) return pane.ClearPicture();
  if (auto* draggable = dynamic_cast<CDraggablePicture*>(&pane)) return draggable->SetPictureHandle(data);
  pane.ClearPicture();
  pane.pictureData = data;
}

// A record's picture: locally its file, as a client of a server document its bytes.
template <typename FindFile, typename Fetch>
void ShowRecordPicture(CQTPicture& pane, FindFile findFile, Fetch fetch) {
  // Exactly one of the two callbacks runs, so a client never looks for a local file and a local
  // document never fetches.
  if (DocumentHooks().IsServerClient()) {
    std::string data;
    const bool found = fetch(data);
    return ShowData(pane, found, data);
  }
  CFileSpec file;
  const bool found = findFile(file);
  ShowFile(pane, found, file);
}

// The name is first looked up as an icon key; when that yields null or an empty string, the name
// itself is used as the image name.
void ShowBuiltIn(CQTPicture& pane, const std::string& name) {
  Str255 key;
  StringToPStr(name, key);
  const char* icon = IconNameFor(key);
  pane.SetImage(LoadPNGImage(icon && *icon ? icon : name));
}

}  // namespace

// The forms are tried in order and ignore case; a name that fits none of them is taken as a
// built-in picture. True means only that the item is a picture, since a picture that is not found
// clears the pane and still returns true.
bool CListScriptWindows::LoadPicture(CForm& window, std::int16_t item, const std::string& spec) {
  CQTPicture* pane = PictureItem(window, item);
  if (!pane) return false;
  CFileSpec file;
  if (StrCaseEqual(spec, "no_pic")) {
    pane->ClearPicture();
  } else if (const auto path = After(spec, "file:")) {
    file.SetPath(path->c_str());
    // Passed as found without a look at the disk, unlike the product, key and transaction forms.
    ShowFile(*pane, true, file);
  } else if (const auto code = After(spec, "product:")) {
    ShowRecordPicture(
        *pane, [&](CFileSpec& found) { return FindPictureFile(*code, found); },
        [&](std::string& data) { return GetProductImage(*code, data); });
  } else if (const auto key = After(spec, "key:")) {
    ShowRecordPicture(
        *pane, [&](CFileSpec& found) { return FindUserPictureFile(*key, found); },
        [&](std::string& data) { return GetUserImage(*key, data); });
  } else if (const auto number = After(spec, "transaction:")) {
    // Text that does not start with a number reads as 0, just like "transaction:0"; the pane then
    // keeps its present picture and is only repainted.
    const std::int32_t sequence = std::atoi(number->c_str());
    if (sequence != 0)
      ShowRecordPicture(
          *pane, [&](CFileSpec& found) { return TransactionImageFileName(sequence, found) && found.Exists(0); },
          [&](std::string& data) { return GetTransactionImage(sequence, data); });
  } else if (const auto name = After(spec, "builtin:")) {
    ShowBuiltIn(*pane, *name);
  } else if (StrCaseEqual(spec, "logo:")) {
    // The document's logo, kept among its user pictures; nothing without a document.
    std::string data;
    const bool found = GlobalValueSource().IsDocumentOpen() && GetUserImage(kLogoPictureKey, data);
    ShowData(*pane, found, data);
  } else {
    ShowBuiltIn(*pane, spec);
  }
  pane->Refresh();
  return true;
}

// As with LoadPicture, the answer tells whether the item is a picture; the path is whatever the
// export returned.
bool CListScriptWindows::SavePicture(CForm& window, std::int16_t item, std::string& path) {
  CQTPicture* pane = PictureItem(window, item);
  if (!pane) return false;
  path = ExportPictureToTempFile(*pane);
  return true;
}

// Looks straight at the item given, without the check for the designer or for id 0 that script
// references go through.
CListPane* CListEventQueries::ItemList(CForm& window, std::int16_t item) {
  CPane* list = ScriptListOfPane(window.GetPane(item));
  return list ? Token(list) : nullptr;
}

// Searches only the window given, where ListItemName goes through all open forms, and returns the
// name of the first item that reaches the list.
std::string CListEventQueries::ListName(CForm& window, CListPane& pane, bool) {
  for (std::int16_t item = 1; item <= window.ItemCount(); ++item)
    if (ScriptListOfPane(window.GetPane(item)) == PaneOf(pane)) return window.GetItemName(item);
  return {};
}

// Columns count from 0, so three columns accept 0 to 2 and anything else gives an empty name. In a
// plain list a column may have no title, which also reads as empty.
std::string CListEventQueries::ColumnName(CListPane& pane, std::int32_t column) {
  if (CEditCList* grid = Grid(pane))
    return column >= 0 && column < std::int32_t(grid->columns.size()) ? grid->columns[std::size_t(column)].title
                                                                        : std::string();
  CListPane* plain = Plain(pane);
  if (!plain || column < 0 || column >= std::int32_t(plain->columns.columns.size())) return {};
  return plain->columns.columns[std::size_t(column)].title.value_or(std::string());
}

bool CListEventQueries::IsEditableList(CListPane& pane) { return Grid(pane) != nullptr; }

void CListEventQueries::CurrentCell(CListPane& pane, std::int32_t& row, std::int32_t& column) {
  // A plain list reports row 0, column 0, which is also a real cell of a grid; IsEditableList
  // tells the two apart.
  GridCell(pane, row, column, 0);
}

// Has to run before a form asks for a column list, because MakeListPane creates that kind through
// the type registered here.
void InstallListScriptWindows() {
  // The column lists windows ask for are the lists scripts fill.
  RegisterWindowType(kColumnListType, []() -> CBureaucrat* { return new CScriptListPane; });
  // Static because only its address is handed over, so it must outlive this call.
  static CListScriptWindows windows;
  SetScriptWindows(&windows);
  SetListPaneMaker(MakeListPane);
}

// Independent of InstallListScriptWindows: script events are answered by an object of their own,
// static for the same reason.
void InstallListEventQueries() {
  static CListEventQueries queries;
  SetWindowEventQueries(&queries);
}
