/*
 * Runs one modal window over a spec the caller owns: Setup keeps the pointer and swaps two
 * placeholder items for lists, Before fills the controls by kind, and After copies them back. List
 * rows and operator buttons meet in InsertAtCaret, which edits the expression and selects a
 * function's first argument; Control with an arrow then steps to the next one. Setup has to come
 * first, since the later steps read mSpec and Before gives up without it. AdjustControls stands
 * between an OK press and the write-back and clears valid to keep the window open.
 */
#include "dialogs/calculation_dialog.h"

#include <algorithm>
#include <cctype>

#include "controls/edit_text.h"
#include "foundation/app_flags.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "dialogs/auto_fill.h"
#include "dialogs/calculation_record_kinds.h"
#include "dialogs/list_view_options.h"
#include "script/builtins/builtin_table.h"
#include "platform/ui_port.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kDocumentValuesList = 146;
// The shorter limit also covers a column heading. Limits are applied to the edit fields and again
// with substr when text is copied in or out of the spec.
constexpr std::size_t kResultLength = 31, kExpressionLength = 254;
// The marker is part of the row data: CalculationFieldNames looks for it to recognise grouped
// names, and InsertListRow refuses to insert it.
constexpr const char* kSeparator = "(-";
// M_FORMAT: item 1 none, numbers from item 3, dates from item 7.
constexpr std::int16_t kFirstNumberItem = 3, kFirstDateItem = 7;

bool IsAny(char c, const char* set) { return c != 0 && std::string_view(set).find(c) != std::string_view::npos; }

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

CXEditText* Field(const CForm& form, std::int16_t item) { return dynamic_cast<CXEditText*>(form.GetPane(item)); }

}  // namespace

std::pair<std::size_t, std::size_t> SelectFirstArgument(const std::string& text, std::size_t caret) {
  caret = std::min(caret, text.size());
  // Starting at caret - 1 finds a "(" directly before the caret. Caret 0 is kept apart because 0 -
  // 1 would wrap to the largest index and search the whole text.
  const std::size_t open = text.rfind('(', caret == 0 ? 0 : caret - 1);
  if (open == std::string::npos) return {caret, caret};
  const std::size_t end = text.find_first_of(",)", open + 1);
  if (end == std::string::npos) return {caret, caret};
  return {open + 1, end};
}

std::pair<std::size_t, std::size_t> SelectNextArgument(const std::string& text, std::size_t caret) {
  std::size_t start = std::min(caret, text.size());
  // In "Mid(text [, count])" with the caret at 8, the scan stops on the space at 8, the skip below
  // passes "[, " up to 12, and the argument ends at the "]": {12, 17}.
  while (start < text.size() && !IsAny(text[start], " (["))
    ++start;
  if (start >= text.size()) return {caret, caret};
  ++start;
  // An optional argument's "[," : the argument follows the comma.
  while (start < text.size() && IsAny(text[start], "[, ")) ++start;
  std::size_t end = start;
  while (end < text.size() && !IsAny(text[end], " ,)]")) ++end;
  // Nothing lies between the delimiters, as in "Now()" from caret 3, where start and end are both
  // 4.
  if (end == start) return {caret, caret};
  return {start, end};
}

std::string OperatorInsertion(const std::string& title) {
  if (title == "( )") return "()";
  // InsertAtCaret looks at the first character to put the caret inside a pair, so quote pairs must
  // not get a leading space.
  if (title == "\"\"" || title == "''" || title.empty() || title.front() == ' ') return title;
  return " " + title + " ";
}

std::vector<std::string> CalculationFieldNames(const std::vector<std::string>& fields) {
  const auto sorted = [](std::vector<std::string> names) {
    // The order ignores case but the removal of duplicates below compares exactly, so "net" and
    // "Net" both stay in the list.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
  };
  std::vector<std::string> values;
  for (std::int16_t n = 1; n <= CountIndStrings(kDocumentValuesList); ++n) {
    const std::string value = GetIndCString(kDocumentValuesList, n);
    if (!value.empty()) values.push_back(value);
  }
  // The caller's names first, the document's values after the separator. Names that come in
  // groups (a separator among them) were sorted within their groups by their name space and
  // keep their order.
  const bool grouped = std::find(fields.begin(), fields.end(), kSeparator) != fields.end();
  std::vector<std::string> names = grouped ? fields : sorted(fields);
  if (!names.empty()) names.push_back(kSeparator);
  for (std::string& value : sorted(values)) names.push_back(std::move(value));
  return names;
}

void CFieldDialog::Setup(void* parameter) {
  mSpec = static_cast<FieldDialogSpec*>(parameter);
  for (std::int16_t item : {L_FIELDS, L_FUNCTIONS}) {
    CPane* placeholder = GetPane(item);
    const Rect place{placeholder->hEncl, placeholder->vEncl, placeholder->hEncl + placeholder->width,
                     placeholder->vEncl + placeholder->height};
    HideItem(item);
    auto* pane = new CViewFieldList;  // "(-" rows drawn as a line
    ColumnTable table;
    RecordListColumn column;
    column.width = static_cast<std::int16_t>(place.Width());
    table.columns.push_back(column);
    table.stretch = 0;
    pane->Setup(window, this, this, place, std::move(table), 0, item, FIXEDLEFT, ELASTIC);
    pane->selection.flags = static_cast<std::uint16_t>(kListSelectable | kListLiveNotify | kListSingle);
    pane->onDoubleClick = [this, pane, item] { InsertListRow(item, pane->selection.First()); };
    // Item numbers start at 1 and the vector at 0. Storing the list here lets InsertListRow and
    // FunctionRow reach it by its item number.
    items[static_cast<std::size_t>(item - 1)].pane = pane;
    pane->SetRows(item == L_FIELDS ? CalculationFieldNames(mSpec ? mSpec->fields : std::vector<std::string>{})
                                   : ExpressionFunctionList());
  }
}

bool CFieldDialog::Before(void* parameter) {
  // Setup tolerates a null spec by showing no caller names; this is the stop before HasResult and
  // the lines below dereference it.
  if (!mSpec) return false;
  if (CXEditText* result = Field(*this, E_RESULT)) result->maxLength = kResultLength;
  if (CXEditText* calculation = Field(*this, E_CALCULATION)) calculation->maxLength = kExpressionLength;
  for (std::int16_t item : {M_FIELD, T_HEADING, E_HEADING, M_FILTER, B_SIMPLE}) HideItem(item);
  SetTextString(E_CALCULATION, mSpec->text.substr(0, kExpressionLength));
  if (HasResult()) {
    HideItem(T_VIS);
    if (mSpec->kind == kListColumn) {
      HideItem(C_ALWAYS);
      if (CXEditText* heading = Field(*this, E_HEADING)) heading->maxLength = kResultLength;
      SetTextString(E_HEADING, mSpec->heading.substr(0, kResultLength));
      ShowItem(T_HEADING);
      ShowItem(E_HEADING);
    }
    SetTextString(E_RESULT, mSpec->resultName.substr(0, kResultLength));
    SetChecked(C_WRAP, mSpec->wordWrap);
    // Set for a list column too, although its box is hidden, because After reads the box back for
    // both kinds.
    SetChecked(C_ALWAYS, mSpec->alwaysCalculate);
    std::int16_t format = 1;
    // Group 1 with index 1 gives item 4, group 2 with index 1 gives item 8, and group 0 stays on
    // item 1. After holds the reverse mapping, so the two must change together.
    if (mSpec->formatGroup == 1) format = std::int16_t(kFirstNumberItem + mSpec->formatIndex);
    else if (mSpec->formatGroup == 2) format = std::int16_t(kFirstDateItem + mSpec->formatIndex);
    SetPopupItem(M_FORMAT, format);
  } else {
    static const std::pair<std::int16_t, const char*> kTitles[] = {
        {kVisibilityCondition, "Object Visible If:"}, {kNumberOfCopies, "Number of Copies"},
        {kSearchFunction, "Search Fn"}, {kConditionExpression, "Condition"}, {kResultExpression, "Result"}};
    // A kind missing from the table keeps the text T_VIS already has.
    for (const auto& [kind, title] : kTitles)
      if (kind == mSpec->kind) SetTextString(T_VIS, title);
    for (std::int16_t item : {T_RESULT, E_RESULT, M_FORMAT, C_WRAP, C_ALWAYS}) HideItem(item);
    if (mSpec->kind == kVisibilityCondition) HideItem(T_EQ);
    ShowItem(T_VIS);
  }
  // Comes after the general hiding above, which would otherwise undo what it shows.
  if (IsNamedRecordKind(mSpec->kind)) ShowNamedRecord(*this, *mSpec);
  const bool done = CForm::Before(parameter);
  // Follows the base class's Before so that the expression has the focus last.
  SelectItem(E_CALCULATION);
  return done;
}

void CFieldDialog::InsertAtCaret(const std::string& text, bool isFunction) {
  CXEditText* field = Field(*this, E_CALCULATION);
  if (!field) return;
  // Focusing the field selects all of it: the caret is kept across.
  std::int32_t start = 0, end = 0;
  field->GetSelection(start, end);
  SelectItem(E_CALCULATION);
  field->SetSelection(start, end);
  field->InsertText(text);
  modified = true;
  const std::size_t after = std::size_t(start) + text.size();
  const std::string now = GetTextString(E_CALCULATION, 1024);
  if (isFunction) {
    // The search begins at the inserted function's own "(". With "Round(number, places)" inserted
    // at 8, that is index 13, so the caret passed is 14 and "number" is selected as {14, 20},
    // whatever calls stand before it.
    const auto [from, to] = SelectFirstArgument(now, std::min(after, now.find('(', std::size_t(start)) + 1));
    field->SetSelection(std::int32_t(from), std::int32_t(to));
  } else if (!text.empty() && IsAny(text.front(), "\"'(")) {
    // The caret goes back inside the pair.
    field->SetSelection(std::int32_t(start + 1), std::int32_t(start + 1));
  }
}

void CFieldDialog::InsertListRow(std::int16_t list, std::int32_t row) {
  auto* pane = dynamic_cast<CTextRowsPane*>(GetPane(list, -1));
  if (!pane || row < 0 || row >= std::int32_t(pane->rows.size())) return;
  const std::string text = pane->rows[std::size_t(row)];
  if (text == kSeparator) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  InsertAtCaret(text, list == L_FUNCTIONS);
}

void CFieldDialog::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  // Any item numbered from B_PLUS to B_OR (15 to 30) inserts its title as an operator, so an
  // unrelated control must not be given a number in that range.
  if (item < B_PLUS || item > B_OR) return;
  InsertAtCaret(OperatorInsertion(GetTextString(item)), false);
}

void CFieldDialog::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // The message is tested because the key codes of Right and Down, 39 and 40, are also the
  // character codes of an apostrophe and "(".
  const bool arrow = event.message == WM_KEYDOWN && (event.wParam == VK_RIGHT || event.wParam == VK_DOWN);
  // A key the program made carries its own modifiers (8 Control).
  const bool control = event.synthesised ? (event.modifiers & 8) != 0 : IsModifierDown(event, 4);
  if (arrow && control && CurrentItemIndex() == E_CALCULATION) {
    if (CXEditText* field = Field(*this, E_CALCULATION)) {
      std::int32_t start = 0, end = 0;
      field->GetSelection(start, end);
      // Searching from the end of the selection makes repeated presses move forward. With no
      // further argument the selection collapses to that end, and the key is still used up.
      const auto [from, to] = SelectNextArgument(GetTextString(E_CALCULATION, 1024), std::size_t(end));
      field->SetSelection(std::int32_t(from), std::int32_t(to));
      return;
    }
  }
  CForm::DoKeyDown(character, event);
}

std::string CFieldDialog::FunctionRow() const {
  auto* pane = dynamic_cast<CTextRowsPane*>(GetPane(L_FUNCTIONS, -1));
  const std::int32_t row = pane ? pane->selection.First() : -1;
  return row >= 0 && row < std::int32_t(pane->rows.size()) ? pane->rows[std::size_t(row)] : std::string();
}

std::string CFieldDialog::GetHelpTopic() {
  // The selected function's whole row serves as the help topic while the function list is the
  // current item.
  if (CurrentItemIndex() == L_FUNCTIONS) return FunctionRow();
  return CForm::GetHelpTopic();
}

bool CFieldDialog::CheckResultName() {
  const std::string name = GetTextString(E_RESULT);
  // The visibility test lets the kinds without a result name pass, since Before hid the field for
  // them.
  if (name.empty() || !GetPane(E_RESULT)->IsVisible()) return true;
  const bool digit = std::isdigit(static_cast<unsigned char>(name.front())) != 0;
  const bool clean = std::all_of(name.begin(), name.end(),
                                 [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  if (digit || !clean) {
    // A leading digit is reported ahead of other bad characters, so "2Net profit" gets message 192
    // and "Net profit" gets 193.
    ErrorAlert(2, digit ? 192 : 193);
    SelectItem(E_RESULT);
    return false;
  }
  return true;
}

// OK checks the result name, then the expression against the caller's names; either
// fault keeps the window open.
void CFieldDialog::AdjustControls() {
  CForm::AdjustControls();
  // Checks run only when the default item is the current one and the base class found no fault, so
  // ordinary edits raise no alerts.
  if (currentItem != defaultItem || !valid) return;
  if (!CheckResultName()) {
    valid = false;
    return;
  }
  CXEditText* field = Field(*this, E_CALCULATION);
  if (field && !CheckExpressionField(*field, nullptr, {mSpec->names, mSpec->unknownAreErrors})) valid = false;
  // Tested last and only while valid still holds, so a faulty expression is dealt with before the
  // record's own fields.
  if (valid && !NamedRecordComplete(*this, *mSpec)) valid = false;
}

void CFieldDialog::After() {
  mSpec->text = GetTextString(E_CALCULATION, 1024).substr(0, kExpressionLength);
  if (HasResult()) {
    if (mSpec->kind == kListColumn) mSpec->heading = GetTextString(E_HEADING).substr(0, kResultLength);
    mSpec->resultName = GetTextString(E_RESULT).substr(0, kResultLength);
    mSpec->wordWrap = IsSet(C_WRAP);
    mSpec->alwaysCalculate = IsSet(C_ALWAYS);
    const std::int16_t format = GetPopupItem(M_FORMAT);
    // Items up to 1 mean no format, 2 to 5 a number and 6 upwards a date. Items 2 and 6 lie just
    // before the first real entry of their group, and the clamp below gives them index 0.
    mSpec->formatGroup = format <= 1 ? 0 : format < kFirstDateItem - 1 ? 1 : 2;
    mSpec->formatIndex = mSpec->formatGroup == 0   ? 0
                         : mSpec->formatGroup == 1 ? std::int16_t(std::max(0, format - kFirstNumberItem))
                                                   : std::int16_t(std::max(0, format - kFirstDateItem));
  }
  if (IsNamedRecordKind(mSpec->kind)) TakeNamedRecord(*this, *mSpec);
  CForm::After();
}

bool RunCalculationDialog(FieldDialogSpec& spec) {
  // The spec is left untouched on this path, and the caller sees the same result as after Cancel.
  if (HeadlessFlag || !gWindowSystem) return false;  // no windows in a headless run
  return RunModalForm(new CFieldDialog, kCalculationForm, &spec, nullptr);
}
