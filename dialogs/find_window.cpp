/*
 * Drives the simple Find window in its three forms and the loop that swaps it with the advanced
 * window. Opening fills the popups and shows the last search text; the chosen field then decides
 * which relation and value items are visible and how their content becomes text. On Find,
 * HitDefaultButton settles the records to search, and After narrows the selection to them and runs
 * the expression. The windows talk through process-wide state: the last text, the switch and found
 * flags, and one handed-over selection whose ownership moves with its pointer.
 */
#include "dialogs/find_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/enumeration_popup.h"
#include "documents/periods_and_tax.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/find_advanced.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/colour_labels.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/replace_field.h"
#include "selection/search_expression.h"
#include "storage/schema.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

using namespace find_items;

namespace {

constexpr std::uint16_t kFieldNotReplaceable = 0x800;  // never offered by the Replace form
constexpr std::int16_t kColourLabels = 7;

// Owned while it sits here. Whoever takes the pointer out sets this to null and becomes
// responsible for disposing it.
CSelection* gHandedOverBase = nullptr;
const ProcessStateReset kReset([] { gHandedOverBase = nullptr; });

void DropHandedOverBase() {
  if (gHandedOverBase) gHandedOverBase->Dispose();
  gHandedOverBase = nullptr;
}

// The caller owns the copy and must Dispose it.
CSelection* CopyOf(CSelection& selection) { return static_cast<CSelection*>(selection.Clone()); }

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F can be in a plain char.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An unknown table adds nothing. Binary fields are skipped whatever the filter says, because
// FindItemsForField has no items for them. The index in the descriptor is stored as the field
// number.
void AppendFields(std::vector<FindFieldEntry>& entries, std::int16_t table, bool (*offered)(const FieldDescriptor&)) {
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor) return;
  for (std::int16_t field = 0; field < descriptor->fieldCount; ++field) {
    const FieldDescriptor& f = descriptor->fields[field];
    if (f.type == kBinaryField || !offered(f)) continue;
    entries.push_back({PStrToString(f.name), table, field});
  }
}

bool Visible(const FieldDescriptor& f) { return IsDebugMode() || !(f.flags & kFieldHidden); }

// The order matters: hidden and not-replaceable fields are refused even in debug mode, which
// waives only the mutable and script-only tests.
bool ReplaceableFromWindow(const FieldDescriptor& f) {
  if (f.flags & (kFieldHidden | kFieldNotReplaceable)) return false;
  if (IsDebugMode()) return true;
  return (f.flags & (kFieldMutable | kFieldMutableIf)) != 0 && !(f.flags & kFieldScriptOnly);
}

// A number as the language reads it: no grouping, no trailing zeros.
std::string NumberText(double value) {
  // Twelve significant digits without padding: 1500.50 is written 1500.5, and 20.0 is written 20.
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

// A label set in the document wins over the built-in one.
std::string ColourLabel(std::int16_t table, std::int16_t colour) {
  Str255 name;
  if (DocumentColourLabel(table, colour, name)) return PStrToString(name);
  return DefaultColourLabel(colour);
}

std::string PeriodName(std::int16_t period) {
  Str255 name;
  return gPeriods ? PStrToString(gPeriods->GetPeriodAndYearName(period, name)) : std::string();
}

}  // namespace

std::vector<FindFieldEntry> FindableFields(std::int16_t table) {
  std::vector<FindFieldEntry> entries;
  AppendFields(entries, table, Visible);
  if (const std::int16_t companion = SearchCompanionTable(table); companion >= 0) AppendFields(entries, companion, Visible);
  return entries;
}

std::vector<FindFieldEntry> FindReplaceableFields(std::int16_t table) {
  std::vector<FindFieldEntry> entries;
  AppendFields(entries, table, ReplaceableFromWindow);
  // Upper and lower case sort together; being stable, the sort leaves names that differ only in
  // case in field order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FindFieldEntry& a, const FindFieldEntry& b) { return Lower(a.name) < Lower(b.name); });
  return entries;
}

// Takes ownership and disposes a selection still waiting from before, so base must not be the one
// already held. Null simply empties the slot.
void HandOverFindBase(CSelection* base) {
  DropHandedOverBase();
  gHandedOverBase = base;
}

CSelection* TakeFindBase() {
  CSelection* base = gHandedOverBase;
  gHandedOverBase = nullptr;
  return base;
}

// ---- The window ----

bool CFindForm::Before(void* parameter) {
  mSelection = static_cast<CSelection*>(parameter);
  if (!mSelection) return false;
  const std::int16_t table = mSelection->TableNumber();
  const bool replacing = mKind == FindFormKind::kReplace;
  // The new, within and add-to choices make sense only for a real search, so the other two forms
  // hide them.
  if (mKind != FindFormKind::kFind) {
    for (std::int16_t item : {R_NEWSEL, R_AND, R_OR}) HideItem(item);
    ForceButtonName(B_FIND, replacing ? "Replace" : "OK");
  }
  if (replacing) {
    HideItem(B_FORMULA);
    if (window) CWindow::SetTitle(window, "Replace");
    SetTextString(T_RELOPBOOL, "to");
    fields = FindReplaceableFields(table);
    if (fields.empty()) {
      DoAlert("There are no replaceable fields in this file", "Please edit records individually", 0, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      return false;
    }
  } else {
    // Kept for two uses in After: putting the records back when a search fails, and adding to them
    // under R_OR.
    if (mKind == FindFormKind::kFind) mOpening = CopyOf(*mSelection);
    // Taken over at once, so that this window owns the records and Dispose releases them unless
    // they are passed on by "By Formula".
    mHandedOver = TakeFindBase();
    fields = FindableFields(table);
  }
  // Lines must be appended in the order of fields: everywhere else line n of this popup means
  // fields[n - 1].
  if (CPopup* popup = dynamic_cast<CPopup*>(GetPane(M_FIELD))) {
    popup->SetChoices("");
    for (const FindFieldEntry& entry : fields) popup->AppendChoice(entry.name);
  }
  if (Handle held = AlertParameter(0); held && *held)
    SetTextString(T_PROMPT, PStrToString(reinterpret_cast<StringPtr>(*held)));
  // The popups and defaults have to be in place before ReadBack, which selects among these lines
  // and overwrites the defaults.
  FillValuePopups();
  if (CXEditText* text = dynamic_cast<CXEditText*>(GetPane(E_TEXT))) text->maxLength = 31;
  SetDate(E_DATE, DateToday());
  SelectRadio(R_NEWSEL);
  if (replacing || !ReadBack(LastSearchText())) {
    const char* preferred = table == kTransactionTable ? "OurRef" : "Code";
    std::int16_t line = 1;
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].table == table && fields[i].name == preferred) line = static_cast<std::int16_t>(i + 1);
    ChooseField(line);
  }
  const bool shown = CForm::Before(parameter);
  SelectItem(M_FIELD);
  return shown;
}

void CFindForm::FillValuePopups() {
  const std::int16_t table = mSelection->TableNumber();
  if (CPopup* colours = dynamic_cast<CPopup*>(GetPane(M_COLOUR))) {
    colours->SetChoices("");
    for (std::int16_t colour = 1; colour <= kColourLabels; ++colour) colours->AppendChoice(ColourLabel(table, colour));
  }
  CPopup* periods = dynamic_cast<CPopup*>(GetPane(M_PERIOD));
  if (!periods || !gPeriods) return;
  PeriodPopupItems items;
  gPeriods->FillUnpurgedPeriodPopup(items, true, false);
  periods->SetChoices("");
  for (const PeriodPopupItem& item : items) {
    periods->AppendLiteralItem(item.text);
    // The line just appended is the last one, hence LineCount. Unavailable periods are disabled
    // rather than left out, which keeps line numbers in step with PeriodForUnpurgedItem.
    if (!item.enabled) periods->DisableItem(periods->LineCount());
  }
  const int current = gPeriods->UnpurgedItemForPeriod(gPeriods->Current());
  // A current period without a line answers below 1 and falls back to the first line.
  SetPopupItem(M_PERIOD, static_cast<std::int16_t>(current >= 1 ? current : 1));
}

void CFindForm::ChooseField(std::int16_t line) {
  if (line < 1 || line > static_cast<std::int16_t>(fields.size())) line = 1;
  if (fields.empty()) return;
  SetPopupItem(M_FIELD, line);
  const FindFieldEntry& entry = fields[static_cast<std::size_t>(line - 1)];
  const FindFieldItems items = FindItemsForField(entry.table, entry.field);
  if (CXEditText* number = dynamic_cast<CXEditText*>(GetPane(E_NUMBER)); number && items.numberFormat >= 0) {
    number->format = items.numberFormat;
    number->Reformat();
  }
  // One popup serves every enumerated field, so its lines are replaced each time a field is
  // chosen.
  if (items.value == M_ENUM) {
    if (CPopup* values = dynamic_cast<CPopup*>(GetPane(M_ENUM))) {
      values->SetChoices(EnumerationPopupItems(entry.table, entry.field).value_or(""));
      SetPopupItem(M_ENUM, 1);
    }
  }
  // Replace has no relation to choose: it shows the static item, whose text Before set to "to".
  relationItem = mKind == FindFormKind::kReplace ? std::int16_t(T_RELOPBOOL) : items.relation;
  valueItem = items.value;
  // Relies on the relation and value items being numbered without a gap from T_RELOPBOOL (3) to
  // M_ENUM (15). For a number field, items 6 and 10 stay visible and the rest of the range is
  // hidden.
  for (std::int16_t item = T_RELOPBOOL; item <= M_ENUM; ++item) {
    if (item == relationItem || item == valueItem) ShowItem(item);
    else HideItem(item);
  }
  // A date-time cannot be equal to a day: the first relation that can hold is chosen.
  if (relationItem == M_RELOPTIME) SetPopupItem(M_RELOPTIME, 3);
}

FindChoice CFindForm::Choice() {
  FindChoice choice;
  const std::int16_t line = GetPopupItem(M_FIELD);
  // Without a valid line the default choice is returned, with an empty field name.
  if (line < 1 || line > static_cast<std::int16_t>(fields.size())) return choice;
  const FindFieldEntry& entry = fields[static_cast<std::size_t>(line - 1)];
  choice.field = entry.name;
  choice.relationPopup = relationItem;
  choice.relationLine = relationItem == T_RELOPBOOL ? 1 : GetPopupItem(relationItem);
  choice.valueItem = valueItem;
  switch (valueItem) {
    case E_NUMBER:
      choice.value = NumberText(GetFloat(E_NUMBER));
      break;
    case M_PERIOD:
      choice.value = std::to_string(gPeriods ? gPeriods->PeriodForUnpurgedItem(GetPopupItem(M_PERIOD)) : 0);
      break;
    case M_ENUM:
      // The text carries the stored value, not the menu line; SelectValue converts back with
      // EnumerationToMenuItem.
      choice.value = std::to_string(MenuItemToEnumeration(entry.table, entry.field, GetPopupItem(M_ENUM)));
      break;
    case M_COLOUR:
    case M_BOOLVAL:
      choice.value = GetPopupText(valueItem);
      break;
    default:
      choice.value = GetTextString(valueItem);
      break;
  }
  return choice;
}

// For `Code = "@ACME@"` this chooses the Code field, sets the text relation to "contains" and puts
// ACME in the edit item. Texts of another form, or naming a field not listed, answer false before
// any item is touched.
bool CFindForm::ReadBack(const std::string& text) {
  SearchTextWords words;
  if (text.empty() || !SplitSearchText(text, words)) return false;
  std::int16_t line = 0;
  // The first match wins, so a field of the table itself goes before a companion's field of the
  // same name.
  for (std::size_t i = 0; i < fields.size() && !line; ++i)
    if (Lower(fields[i].name) == Lower(words.field)) line = static_cast<std::int16_t>(i + 1);
  if (!line) return false;
  ChooseField(line);
  if (relationItem != T_RELOPBOOL) {
    // Must come after ChooseField, which decides the relation popup, and before SelectValue,
    // because it strips the "@" marks from words.value.
    const std::int16_t relation = ReadRelationLine(relationItem, words.relation, words.value);
    if (relation) SetPopupItem(relationItem, relation);
  }
  SelectValue(words.value);
  return true;
}

// In the popups a value that matches no line leaves the current line as it is.
void CFindForm::SelectValue(const std::string& value) {
  switch (valueItem) {
    case M_COLOUR:
    case M_BOOLVAL:
      if (CPopup* popup = dynamic_cast<CPopup*>(GetPane(valueItem)))
        for (std::int16_t n = 1; n <= popup->ChoiceCount(); ++n)
          if (Lower(popup->ChoiceText(n)) == Lower(value)) SetPopupItem(valueItem, n);
      return;
    case M_PERIOD:
      if (CPopup* popup = dynamic_cast<CPopup*>(GetPane(M_PERIOD)); popup && gPeriods)
        for (std::int16_t n = 1; n <= popup->ChoiceCount(); ++n) {
          const std::int16_t period = gPeriods->PeriodForUnpurgedItem(n);
          // Accepts a period by name as well as by number; the window itself writes the number.
          if (PeriodName(period) == value || std::to_string(period) == value) SetPopupItem(M_PERIOD, n);
        }
      return;
    case M_ENUM:
      if (const std::int16_t entry = static_cast<std::int16_t>(std::atoi(value.c_str()));
          entry >= 0 && entry <= 9 && mSelection) {
        const FindFieldEntry& field = fields[static_cast<std::size_t>(GetPopupItem(M_FIELD) - 1)];
        SetPopupItem(M_ENUM, EnumerationToMenuItem(field.table, field.field, entry));
      }
      return;
    default:
      SetTextString(valueItem, value);
      if (CXEditText* edit = dynamic_cast<CXEditText*>(GetPane(valueItem))) edit->SelectAll();
  }
}

void CFindForm::ItemHit(std::int16_t item) {
  // After the base class has handled the click, GetPopupItem gives the newly chosen field.
  CForm::ItemHit(item);
  if (item == M_FIELD) return ChooseField(GetPopupItem(M_FIELD));
  if (item != B_FORMULA) return;
  // Has to be set before closing: Dispose looks at it to decide whether the handed-over records
  // stay available for the other window.
  FindSwitchRequested() = true;
  LastSearchText() = SearchText();
  HandOverFindBase(mHandedOver);  // the other window searches the same records
  // Ownership has gone back to the shared slot; without this Dispose would release records the
  // other window is about to search.
  mHandedOver = nullptr;
  CancelAndClose();
}

// Leaves in mBase the records to search, which After applies. Handed-over records come first, then
// the list's, then for a plain Find the current ones if the search is within them. Copies are used
// so that a Find that fails can be pressed again on the same records.
void CFindForm::HitDefaultButton() {
  const bool inFoundSet = mKind == FindFormKind::kFind && IsSet(R_AND);
  if (mBase) mBase->Dispose();
  mBase = nullptr;
  if (mHandedOver) {
    mBase = CopyOf(*mHandedOver);
  } else if (mList) {
    // Refills the selection with the list's records first; within the found set, the current
    // records are copied as they stand.
    if (!inFoundSet) mList->Reselect(mSelection);
    mBase = CopyOf(*mSelection);
  } else if (mKind == FindFormKind::kFind) {
    if (inFoundSet) mBase = CopyOf(*mSelection);
    mSelection->SelectAll();
  }
  CForm::HitDefaultButton();
}

void CFindForm::After() {
  // Cleared first, so the early returns for a refused value or a failed search report nothing
  // found.
  FindFoundFlag() = false;
  const std::string text = SearchText();
  if (mKind == FindFormKind::kCompose) {
    LastSearchText() = text;
    FindFoundFlag() = true;
    return CForm::After();
  }
  if (mKind == FindFormKind::kReplace) {
    // Clamped to 1 so that an unset popup (0) does not index before the first field.
    const FindFieldEntry& entry = fields[static_cast<std::size_t>(std::max<std::int16_t>(1, GetPopupItem(M_FIELD)) - 1)];
    // Here the text is the value alone. The field number is enough because the Replace form lists
    // fields of one table.
    const std::int32_t result = ReplaceFieldInSelection(entry.field, text, *mSelection, false, false, nullptr);
    // A refused value or a failing expression keeps the window open to be corrected.
    if (result != kReplaceDone && result != kReplaceSomeLocked) {
      valid = false;
      return;
    }
    FindFoundFlag() = true;
    return CForm::After();
  }
  const bool inFoundSet = IsSet(R_AND);
  if (mBase) {
    // When the selection was widened to the whole table, intersecting brings it back to the
    // earlier records; replacing it is enough for the other two modes.
    if (inFoundSet) mSelection->IntersectWith(mBase);
    else mSelection->UseSelection(mBase, false);
  } else if (!inFoundSet) {
    if (mList) mList->Reselect(mSelection);
    else mSelection->SelectAll();
  }
  // Stored before the search runs, so a text that fails is remembered too.
  LastSearchText() = text;
  const std::int16_t table = mSelection->TableNumber();
  const FindFieldEntry& entry = fields[static_cast<std::size_t>(std::max<std::int16_t>(1, GetPopupItem(M_FIELD)) - 1)];
  // A companion's field lives in another table, so the search must look at sub-records; the detail
  // table asks for the same.
  const bool withSubRecords = entry.table != table || table == kDetailTable;
  if (!RunSearchExpression(text.c_str(), mSelection, withSubRecords, false, nullptr, true)) {
    // The list keeps showing what it showed while the window stays open.
    if (mOpening) mSelection->UseSelection(mOpening, false);
    valid = false;
    return;
  }
  // The union uses the copy from opening, since the selection now holds only the new matches. With
  // 5 records at opening and 3 matches, 1 of them among the 5, the result is 7.
  if (IsSet(R_OR) && mOpening) mSelection->UnionWith(mOpening);
  FindFoundFlag() = true;
  TellFound();
  CForm::After();
}

void CFindForm::TellFound() {
  const std::int32_t count = mSelection->Count();
  char text[128];
  // The filter wording goes first, even for a single record.
  if (mList && !mList->filterName.empty())
    std::snprintf(text, sizeof text, "Found %d records (more may be excluded by the selected filter)", count);
  else if (count == 1)
    std::snprintf(text, sizeof text, "Found one record");
  else
    std::snprintf(text, sizeof text, "Found %d records", count);
  ShowCoachTip(text, 0);
}

// Releases the three selections this window may own; those passed on are null by now. A waiting
// hand-over is dropped too, unless the window closed in order to switch.
void CFindForm::Dispose() {
  if (mBase) mBase->Dispose();
  if (mOpening) mOpening->Dispose();
  if (mHandedOver) mHandedOver->Dispose();
  mBase = mOpening = mHandedOver = nullptr;
  if (!FindSwitchRequested()) DropHandedOverBase();
  CForm::Dispose();
}

// ---- Running the windows ----

namespace {

// The prompt travels as the first ParamText string, which Before copies into T_PROMPT, so it must
// be set before the window is run.
void SetPrompt(const std::string& text) {
  Str255 prompt;
  StringToPStr(text, prompt);
  ParamText(prompt, nullptr, nullptr, nullptr);
}

// Runs the window the preference names; each switch closes one window and opens the other,
// until the user ends it by Find (or OK) or Cancel. Whether a window's After ran.
bool RunFindWindows(CSelection& selection, CFileList* list, bool compose) {
  FindFoundFlag() = false;
  for (;;) {
    // Cleared on each round, so the loop goes on only if the window just closed asked for the
    // switch.
    FindSwitchRequested() = false;
    const bool advanced = PreferFindByFormula();
    if (advanced) RunAdvancedFind(selection, list, compose);
    else RunModalForm(new CFindForm(compose ? FindFormKind::kCompose : FindFormKind::kFind, list), kFindForm,
                      &selection, nullptr);
    if (!FindSwitchRequested()) break;
    // Flipping the preference is what makes the next round open the other window. It is saved, so
    // a later Find starts with the window used last.
    SetPreferFindByFormula(!advanced);
  }
  FindSwitchRequested() = false;
  // Records no window took must not leak into an unrelated later Find.
  DropHandedOverBase();
  return FindFoundFlag();
}

}  // namespace

bool RunFindDialog(CSelection& selection, CFileList* list) {
  SetPrompt("Find " + SchemaTableName(selection.TableNumber()) + "s whose...");
  return RunFindWindows(selection, list, false);
}

bool RunSearchTextDialog(std::int16_t table, std::string& text) {
  // The windows need a selection to learn the table from; composing leaves its records unsearched.
  Owned<CSelection> selection(NewSelection(table));
  // The last search text is borrowed to carry the caller's text in and the result out, then
  // restored, so composing does not change what the next Find starts from. On Cancel the caller's
  // text stays as it was.
  const std::string previous = LastSearchText();
  LastSearchText() = text;
  SetPrompt(SchemaTableName(table));
  const bool accepted = RunFindWindows(*selection, nullptr, true);
  if (accepted) text = LastSearchText();
  LastSearchText() = previous;
  return accepted;
}

bool ReplaceHighlightedByField(CRecordList& list) {
  CFileList* window = list.OwnerListWindow();
  if (!window || list.selection.Count() == 0) return false;
  // Replace works on a separate selection of the highlighted rows, owned here and disposed once
  // the window is done.
  CSelection* highlighted = window->HighlightedClone();
  SetPrompt("Replace a field in selected records...");
  FindFoundFlag() = false;
  RunModalForm(new CFindForm(FindFormKind::kReplace, nullptr), kFindForm, highlighted, nullptr);
  highlighted->Dispose();
  // Also true when some records were locked, as After counts that as done.
  const bool changed = FindFoundFlag();
  if (changed) list.Refresh();
  return changed;
}
