/*
 * Shows a list's records, sorting and style in a dialog and writes them back when it is accepted.
 * Before loads the controls and ends by running the same handlers a click would, so the dialog
 * opens in a consistent state. Choosing records sets mKind, which decides the table and refills
 * the sort popups; the sort handlers then call one another from the main switch down to the second
 * field. The kind and the two sort directions live in members and not in the controls. The list
 * itself is not changed until After, once the search function has passed its check.
 */
#include "formdesign/list_options_window.h"

#include <algorithm>
#include <array>

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "formdesign/formula_fields.h"
#include "formdesign/layout_names.h"
#include "forms/form_layout.h"
#include "forms/list_item.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/loop_sources.h"
#include "storage/schema.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kDetailTable = 6, kTransactionTable = 5;
constexpr std::int16_t kFieldsLine = 1, kCalculationLine = 2;
constexpr std::int16_t kFirstOwnField = 4;

// Entry 1 by the layout's kind.
constexpr std::array<FormOwnRecords, 7> kOwnRecords{{
    {MakeFourCharCode("ASST"), 0, "Nothing", 0, 0},
    {MakeFourCharCode("REPT"), 0, "Nothing", 0, 0},
    {MakeFourCharCode("INVC"), 8, "Details for the transaction", 5, 0},
    {MakeFourCharCode("JOB_"), 14, "Job sheet items for the Job", 7, 1},
    {MakeFourCharCode("PROD"), 18, "Nothing", 0, -1},
    {MakeFourCharCode("REMT"), 7, "Invoices being paid", 0, -1},
    {MakeFourCharCode("STMT"), 7, "Transactions for the statement", 5, 1},
}};

// Carries both pointers through the single untyped parameter of a modal form; Before unpacks them.
struct ListOptionsRequest {
  CListItem* list;
  const FormLayout* layout;
};

// Null when the item is absent or is not a popup, which the callers test for.
CPopup* PopupAt(const CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

void Enable(CForm& form, std::int16_t item, bool on) { on ? form.EnableItem(item) : form.DisableItem(item); }

void Show(CForm& form, std::int16_t item, bool on) { on ? form.ShowItem(item) : form.HideItem(item); }

// The name of a sort field of the list's table: a Detail list's negative field is one of
// its transaction's, named "Transaction." and the field.
std::string SortFieldName(std::int16_t table, std::int32_t field) {
  std::string prefix;
  // Field -3 of the Detail table becomes field 3 of the transaction table with the prefix. In any
  // other table a negative field fails the range test below and yields an empty name, as field 0
  // does.
  if (field < 0 && table == kDetailTable) {
    table = kTransactionTable;
    field = -field;
    prefix = "Transaction.";
  }
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || field <= 0 || field >= descriptor->fieldCount || !descriptor->fields[field].name) return {};
  return prefix + PStrToString(descriptor->fields[field].name);
}

}  // namespace

// Kinds 1 to 3, 6 to 25 and 27 to 34 return unchanged through PopupItemToForEachKind: kind 2 gives
// entry 4 and that gives 2, kind 30 gives entry 29 and that gives 30. A kind outside 0 to 34 gives
// 0, which Before raises to entry 1.
std::int16_t ForEachKindToPopupItem(std::int32_t kind) {
  if (kind == 0) return 1;
  if (kind >= 1 && kind <= 3) return std::int16_t(kind + 2);
  if (kind >= 4 && kind <= 26) return std::int16_t(kind);
  if (kind >= 27 && kind <= 34) return std::int16_t(kind - 1);
  return 0;
}

// Entry 1 gives 0 here because its kind depends on the layout; ChooseRecords takes it from
// OwnRecordsOf. The popup's last entry, the row count, is also dealt with there before this is
// called.
std::int32_t PopupItemToForEachKind(std::int16_t entry) {
  if (entry >= 3 && entry <= 5) return entry - 2;
  if (entry >= 6 && entry <= 25) return entry;
  if (entry >= 26 && entry <= 33) return entry + 1;
  return 0;
}

// Null for a layout type without a row in the table; entry 1 then keeps the kind and the text it
// had.
const FormOwnRecords* OwnRecordsOf(FourCharCode formType) {
  for (const FormOwnRecords& own : kOwnRecords)
    if (own.formType == formType) return &own;
  return nullptr;
}

bool CListOptions::Before(void* parameter) {
  const auto* request = static_cast<ListOptionsRequest*>(parameter);
  if (request) {
    mList = request->list;
    mLayout = request->layout;
  }
  const bool verdict = CForm::Before(parameter);
  if (!mList || !mLayout) return verdict;
  const CListItem& list = *mList;
  SetTextString(E_NAME, list.listName);
  SetTextString(E_SEARCH, list.searchFunction);
  SetTextString(E_SORT, list.sortCalculation);
  if (auto* search = dynamic_cast<CXEditText*>(GetPane(E_SEARCH))) search->editFlags |= kEditNoFormulas;
  // The way of sorting is not stored: an empty calculation means by fields. After relies on this
  // when it empties the calculation.
  SetPopupItem(M_SORT_HOW, list.sortCalculation.empty() ? kFieldsLine : kCalculationLine);
  const std::int16_t style = list.styleFlags;
  SetChecked(C_NONE, style & kListNoSeparators);
  SetChecked(C_BORDER, style & kListFrame);
  SetChecked(C_LINES, style & kListRowLines);
  SetChecked(C_PYJAMA, style & kListShaded);
  SetChecked(C_VERT, style & kListColumnLines);
  SetChecked(C_GAP, style & kListBlankLineBetweenRows);
  // The box says the opposite of the flag: it is checked when the list is not held to one page.
  // After turns it round again.
  SetChecked(C_MULTIPLE, !(style & kListOnePageOnly));
  SetChecked(C_VCENTRE, style & kListHeadingsOnOneLine);
  mKind = list.sourceTable;
  mSort1 = list.sortField1;
  mSort2 = list.sortField2;
  mDescending1 = list.sortDescending1 != 0;
  mDescending2 = list.sortDescending2 != 0;
  // The row count is the popup's last line, wherever that falls, so it is found by the number of
  // lines.
  const CPopup* records = PopupAt(*this, M_FOREACH);
  const std::int16_t last = records ? records->LineCount() : 1;
  if (list.calculatedRows)
    SetPopupItem(M_FOREACH, last);
  else
    SetPopupItem(M_FOREACH, list.tableRecords ? std::max<std::int16_t>(1, ForEachKindToPopupItem(mKind)) : 1);
  // Set before the records are chosen, because ChooseRecords reads this box to decide on the
  // second sort.
  SetChecked(C_SORT, mSort1 != 0);
  // Runs ChooseRecords as if the entry had just been picked, which fills the sort popups.
  // FollowSortOn comes after it, when the boxes it reads are settled.
  ItemHit(M_FOREACH);
  FollowSortOn();
  return verdict;
}

void CListOptions::ChooseRecords() {
  const std::int16_t entry = GetPopupItem(M_FOREACH);
  const CPopup* records = PopupAt(*this, M_FOREACH);
  const bool rowCount = records && entry == records->LineCount();
  if (entry == 1) {
    if (const FormOwnRecords* own = OwnRecordsOf(mLayout->fileType)) {
      // The layout's default sort applies only when the kind really changes. An INVC list opened
      // with kind 8 keeps its saved sort; one switched back to entry 1 from kind 14 gets field 5
      // ascending and no second field.
      if (own->kind != mKind) {
        mSort1 = own->sort1;
        mDescending1 = false;
        SetChecked(C_SORT, mSort1 != 0);
        if (own->sort2 >= 0) {
          mSort2 = own->sort2;
          mDescending2 = false;
        }
      }
      mKind = own->kind;
      if (auto* popup = PopupAt(*this, M_FOREACH)) popup->SetItemText(1, own->text);
    }
  } else if (rowCount) {
    mKind = kRowCountKind;
  } else {
    mKind = PopupItemToForEachKind(entry);
  }
  SetTextString(T_FUNCNAME, rowCount ? "Row Count:" : "Search Function:");
  Show(*this, T_ROW, rowCount);
  Show(*this, T_SEARCH, !rowCount);
  Enable(*this, M_SORT_HOW, !rowCount);
  if (rowCount) {
    // A row count takes no sort calculation, so the choice goes back to fields and FollowSortHow
    // hides the calculation field and its button.
    SetPopupItem(M_SORT_HOW, kFieldsLine);
    FollowSortHow();
  }
  // Emptied before the table is known: FillSortPopup only appends, and records without a table
  // should leave both popups empty.
  if (auto* sort = PopupAt(*this, M_SORT)) sort->DeleteAllItems();
  if (auto* sort = PopupAt(*this, M_SORT2)) sort->DeleteAllItems();
  // A kind without a table (kind 0, calculated rows, or a damaged file's) offers no sort.
  const std::int16_t table = mKind == 0 || mKind == kRowCountKind ? -1 : ForEachToFile(mKind);
  if (table < 0 || !SchemaTable(table)) {
    if (mKind != 0 && mKind != kRowCountKind) LogMessage("[ERROR] list records of kind %d have no table", int(mKind));
    DisableItem(M_SORT);
    SetChecked(C_SORT, false);
    DisableItem(C_SORT);
    SetChecked(C_SORTAND, false);
    DisableItem(C_SORTAND);
    FollowSortAnd();
    return;
  }
  const std::int32_t count = SchemaTable(table)->fieldCount;
  // The field number may come from the table chosen before. If field 40 meets a table of 30
  // fields, field 4 is taken instead.
  if (mSort1 >= count) mSort1 = kFirstOwnField;
  FillSortPopup(M_SORT, table, mSort1);
  if (mSort1 == 0) SetChecked(C_SORT, false);
  ShowOrder(B_ORDER, mDescending1);
  if (mSort2 >= count) mSort2 = kFirstOwnField;
  FillSortPopup(M_SORT2, table, mSort2);
  ShowOrder(B_ORDER2, mDescending2);
  // The second sort depends on the first, so it is checked only when sorting is on and a second
  // field is stored.
  SetChecked(C_SORTAND, IsSet(C_SORT) && mSort2 != 0);
  EnableItem(C_SORT);
  Enable(*this, C_SORTAND, IsSet(C_SORT));
  FollowSortAnd();
}

void CListOptions::FillSortPopup(std::int16_t item, std::int16_t table, std::int32_t field) {
  CPopup* popup = PopupAt(*this, item);
  if (!popup) return;
  for (const std::string& name : TableFieldList(table)) popup->AppendLiteralItem(name);
  const std::string name = SortFieldName(table, field);
  // No name means no such field, or field 0: the popup is filled but no line is chosen.
  if (name.empty()) return;
  std::int16_t line = popup->FindItem(name);
  if (line <= 0) {  // a Detail list sorted by a field of its transaction
    popup->AppendLiteralItem(name);
    // The line just appended is the last, so the count is its position.
    line = popup->LineCount();
  }
  popup->SetValue(line);
}

std::int32_t CListOptions::SortFieldOf(std::int16_t item, std::int16_t table) {
  Str255 name;
  StringToPStr(GetPopupText(item), name);
  const std::int16_t field = FindFieldIndex(table, name);
  // The list's own table comes first, so a name found in both tables means its own field. A
  // transaction's field is returned negative, the same sign SortFieldName reads, and 0 means no
  // field.
  if (field > 0) return field;
  if (table == kDetailTable) {
    const std::int16_t transactionField = FindFieldIndex(kTransactionTable, name);
    if (transactionField > 0) return -transactionField;
  }
  return 0;
}

void CListOptions::ShowOrder(std::int16_t button, bool descending) {
  ForceButtonName(button, descending ? "Descending" : "Ascending");
}

void CListOptions::FollowSortOn() {
  const bool on = IsSet(C_SORT);
  for (std::int16_t item : {M_SORT_HOW, E_SORT, B_EDITSORT, B_ORDER, M_SORT, C_SORTAND}) Enable(*this, item, on);
  // Comes after the loop, which may just have enabled it: with a row count the way of sorting
  // stays fixed.
  if (mKind == kRowCountKind) DisableItem(M_SORT_HOW);
  if (on) return FollowSortHow();
  // Switching sorting off drops the second sort too; FollowSortHow then leads to FollowSortAnd,
  // which disables its controls.
  SetChecked(C_SORTAND, false);
  FollowSortHow();
}

void CListOptions::FollowSortHow() {
  const bool byFields = GetPopupItem(M_SORT_HOW) != kCalculationLine;
  // The field controls and the calculation controls take turns in the same dialog. B_ORDER is in
  // neither group, as the direction applies to both ways of sorting.
  for (std::int16_t item : {M_SORT, C_SORTAND, M_SORT2, B_ORDER2}) Show(*this, item, byFields);
  for (std::int16_t item : {E_SORT, B_EDITSORT}) Show(*this, item, !byFields);
  FollowSortAnd();
}

void CListOptions::FollowSortAnd() {
  const bool on = IsSet(C_SORTAND);
  Enable(*this, B_ORDER2, on);
  Enable(*this, M_SORT2, on);
  modified = true;
}

void CListOptions::FollowStyle(std::int16_t box) {
  if (box == C_NONE) {
    // Checking "none" clears the four line and shade boxes; unchecking it changes no other box.
    if (IsSet(C_NONE))
      for (std::int16_t other : {C_BORDER, C_VERT, C_LINES, C_PYJAMA}) SetChecked(other, false);
    return;
  }
  const bool any = IsSet(C_BORDER) || IsSet(C_LINES) || IsSet(C_PYJAMA) || IsSet(C_VERT);
  // "None" follows the four boxes: it is checked exactly when all of them are clear. The gap, page
  // and heading boxes do not count.
  SetChecked(C_NONE, !any);
}

std::vector<std::string> CListOptions::Names() {
  std::vector<std::string> names = LayoutNames(*mLayout);
  // With entry 1 a formula is offered the layout's names alone; otherwise the fields of the chosen
  // table are added.
  if (GetPopupItem(M_FOREACH) == 1) return names;
  const std::int16_t table = ForEachToFile(mKind);
  const std::vector<std::string> fields = TableFieldList(table);
  names.insert(names.end(), fields.begin(), fields.end());
  return names;
}

void CListOptions::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mList || !mLayout) return;
  switch (item) {
    case M_FOREACH:
      return ChooseRecords();
    case C_SORT:
      return FollowSortOn();
    case M_SORT_HOW:
      return FollowSortHow();
    case C_SORTAND:
      return FollowSortAnd();
    case B_ORDER:
      // The member holds the direction and the button's text only shows it, so both change
      // together.
      mDescending1 = !mDescending1;
      ShowOrder(B_ORDER, mDescending1);
      modified = true;
      return;
    case B_ORDER2:
      mDescending2 = !mDescending2;
      ShowOrder(B_ORDER2, mDescending2);
      modified = true;
      return;
    case B_NONE:
    case B_BORDER:
    case B_LINES:
    case B_PYJAMA:
    case B_VERT: {
      // The first four buttons and their boxes must be numbered consecutively in the same order,
      // as the distance from B_NONE is carried over to C_NONE. B_VERT lies outside that run and is
      // matched by itself.
      const std::int16_t box = item == B_VERT ? std::int16_t(C_VERT) : std::int16_t(item - B_NONE + C_NONE);
      SetChecked(box, !IsSet(box));
      // Goes on as a click on the box itself, so FollowStyle adjusts the others.
      return ItemHit(box);
    }
    case C_NONE:
    case C_BORDER:
    case C_LINES:
    case C_PYJAMA:
    case C_VERT:
      return FollowStyle(item);
    case B_EDITOR:
      EditFormulaField(*this, E_SEARCH, kSearchFormula, Names());
      return;
    case B_EDITSORT:
      EditFormulaField(*this, E_SORT, kSortFormula, Names());
      return;
    default:
      return;
  }
}

void CListOptions::After() {
  if (mList && mLayout) {
    // A search function that fails its check keeps the dialog open through valid, and returns
    // before any part of the list is written.
    if (!CheckFormulaField(*this, E_SEARCH, Names())) {
      valid = false;
      return;
    }
    CListItem& list = *mList;
    list.listName = GetTextString(E_NAME, 31);
    list.searchFunction = GetTextString(E_SEARCH);
    // Sorting by fields stores an empty calculation, even if text is left in the hidden field;
    // otherwise the list would open as sorted by calculation next time.
    list.sortCalculation = GetPopupItem(M_SORT_HOW) == kFieldsLine ? std::string() : GetTextString(E_SORT);
    // The upper byte is kept, and the lower one is built anew from the boxes: 0x0103 starts as
    // 0x0100.
    std::int16_t style = std::int16_t(list.styleFlags & 0xFF00);
    if (IsSet(C_NONE)) style |= kListNoSeparators;
    if (IsSet(C_BORDER)) style |= kListFrame;
    if (IsSet(C_LINES)) style |= kListRowLines;
    if (IsSet(C_PYJAMA)) {
      style |= kListShaded;
      // Stripes need a colour: a list without fill takes the window's.
      if (list.fillOpacity == 0) {
        list.fillOpacity = 100;
        list.fillColour = gWindowSystem ? gWindowSystem->GetSysColor(COLOR_BTNFACE) : 0xF0F0F0;
      }
    }
    if (IsSet(C_VERT)) style |= kListColumnLines;
    if (IsSet(C_GAP)) style |= kListBlankLineBetweenRows;
    if (IsSet(C_VCENTRE)) style |= kListHeadingsOnOneLine;
    if (!IsSet(C_MULTIPLE)) style |= kListOnePageOnly;
    list.styleFlags = style;
    const std::int16_t table = ForEachToFile(mKind);
    const bool sorted = IsSet(C_SORT) && table >= 0;
    // The signed type keeps a Detail list's negative field, which stands for one of its
    // transaction's. Without sorting or without a table both fields become 0.
    list.sortField1 = std::int8_t(sorted ? SortFieldOf(M_SORT, table) : 0);
    list.sortField2 = std::int8_t(sorted && IsSet(C_SORTAND) ? SortFieldOf(M_SORT2, table) : 0);
    const std::int16_t entry = GetPopupItem(M_FOREACH);
    const CPopup* records = PopupAt(*this, M_FOREACH);
    const bool rowCount = records && entry == records->LineCount();
    // Entry 1 leaves both flags 0, the row count sets only calculatedRows, and any other entry
    // sets only tableRecords. Before uses the two to find the entry again, since the kind alone
    // does not tell entry 1 from the same records picked by name.
    list.tableRecords = entry != 1 && !rowCount ? 1 : 0;
    list.calculatedRows = rowCount ? 1 : 0;
    list.sourceTable = std::uint8_t(mKind);
    list.sortDescending1 = mDescending1 ? 1 : 0;
    list.sortDescending2 = mDescending2 ? 1 : 0;
  }
  CForm::After();
}

bool RunListOptions(CListItem& list, const FormLayout& layout) {
  // The request lives on this stack frame, which lasts for as long as the modal form runs.
  ListOptionsRequest request{&list, &layout};
  return RunModalForm(new CListOptions, kListOptionsForm, &request, nullptr);
}
