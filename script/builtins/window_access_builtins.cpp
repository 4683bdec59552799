/*
 * Implements the script built-ins that read and change open windows, their items and the lists in
 * them. The usual path is to check the argument count, resolve argument 0 to a window or list,
 * convert the other arguments, then call the MScriptWindows interface and store its answer in the
 * result. The argument helpers raise the error themselves and return null or false, so a caller
 * just returns, and the first failing check decides which error the script sees. Items count from
 * 1 and checked list rows from 0, except when rows are exchanged, where the script counts from 1.
 * The only state kept here is the number of cell settings in progress.
 */
#include "script/builtins/window_access_builtins.h"

#include <cstdint>
#include <optional>
#include <string>

#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_windows.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

constexpr std::size_t kWindowIdentifierMax = 32;
constexpr std::int32_t kSelectionEnd = 99999;  // "to the end of the text"
constexpr std::int16_t kSortAscending = 999;
constexpr std::int16_t kSortDescending = 1000;
constexpr std::int16_t kWindowTitleField = -1;
// Compared for equality, not tested as bits: any value other than 1 and 2, such as 3, gives the
// text of all rows.
constexpr std::int32_t kListSelectedOnly = 1, kListColumnDefinition = 2;
constexpr std::int16_t kErrBadArgument = 17, kErrListNotMadeByScript = 24;

MScriptWindows& Windows() { return ScriptWindows(); }

// Counts a cell setting for as long as it runs (RAII keeps the count exact on any exit).
std::int32_t sCellSettings = 0;
class StCellSetting {
 public:
  StCellSetting() { ++sCellSettings; }
  ~StCellSetting() { --sCellSettings; }
  // A copy would lower the count on destruction without ever having raised it.
  StCellSetting(const StCellSetting&) = delete;
  StCellSetting& operator=(const StCellSetting&) = delete;
};

// The open window a value names; null for any other value or a closed window.
CForm* ResolveWindow(const ScriptValue& value) {
  if (value.kind != kValueHandle) return nullptr;
  return Windows().FindWindowForHandle(value.payload.scriptHandle);
}

// The window of argument 0, else 42.
CForm* WindowArgument(CParser* parser, ParameterArray* args) {
  CForm* window = ResolveWindow(*(*args)[0]);
  if (!window) ReportObjectNotFound(parser);
  return window;
}

// A field given by number (truncated) or by name (converted to text, -1 when no item has it).
bool FieldArgument(CParser* parser, ParameterArray* args, std::int32_t index, CForm& window, std::int16_t& item) {
  if ((*args)[index]->kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, index, number)) return false;
    item = static_cast<std::int16_t>(number);
    return true;
  }
  std::string name;
  if (!TextArgument(parser, args, index, name)) return false;
  item = Windows().FindItemIndex(window, name);
  return true;
}

// A field that must be one of the window's items (1 .. count), else 42.
bool ItemArgument(CParser* parser, ParameterArray* args, std::int32_t index, CForm& window, std::int16_t& item) {
  if (!FieldArgument(parser, args, index, window, item)) return false;
  // With three items this accepts 1, 2 and 3. The -1 of an unknown name fails here too, so a wrong
  // name and a wrong number give the same error.
  if (item >= 1 && item <= Windows().ItemCount(window)) return true;
  ReportObjectNotFound(parser);
  return false;
}

// The list of argument 0: a list an open window holds (and, when editable, an editable
// one), else 42.
CListPane* ListArgument(CParser* parser, ParameterArray* args, bool editable) {
  const ScriptValue& value = *(*args)[0];
  CListPane* list = value.kind == kValueHandle ? Windows().FindListForHandle(value.payload.scriptHandle) : nullptr;
  // A list that exists but is not editable is reported just like an unknown one, so a script
  // cannot tell the two apart by the error.
  if (list && (!editable || Windows().IsEditable(*list))) return list;
  ReportObjectNotFound(parser);
  return nullptr;
}

// A row from 0 to the row count - 1, else 23.
bool RowArgument(CParser* parser, ParameterArray* args, std::int32_t index, CListPane& list, std::int32_t& row) {
  if (!TruncatedArgument(parser, args, index, row)) return false;
  // With five rows this accepts 0 to 4; an empty list accepts no row at all. The list must already
  // be resolved, which is why callers test it first in their conditions.
  if (row >= 0 && row < Windows().RowCount(list)) return true;
  ReportError(parser, kErrNumberRange);
  return false;
}

// A column given by number (truncated) or by name (-1 when the list has none of that name).
bool ColumnArgument(CParser* parser, ParameterArray* args, std::int32_t index, CListPane& list,
                    std::int32_t& column) {
  // No range check happens in this function. GotoListField raises an error for a column outside
  // the list, SortListByColumn ignores it, and the cell built-ins pass it on and raise the code
  // the list answers.
  if ((*args)[index]->kind == kValueNumber) return TruncatedArgument(parser, args, index, column);
  std::string name;
  if (!TextArgument(parser, args, index, name)) return false;
  column = Windows().FindColumn(list, name);
  return true;
}

// The optional selection arguments start (index) and end (index + 1, default the end).
bool SelectionArguments(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& start,
                        std::int32_t& end) {
  // Set before anything is converted, so an omitted end keeps this value and the selection runs
  // from start to the end of the text.
  end = kSelectionEnd;
  if (!TruncatedArgument(parser, args, index, start)) return false;
  return args->Count() <= index + 1 || TruncatedArgument(parser, args, index + 1, end);
}

// Raises a code the list answered; true for none.
bool ListAnswer(CParser* parser, OSErr code) {
  if (code == noErr) return true;
  ReportError(parser, code);
  return false;
}

// The period a period pop-up's selected item stands for, by its pop-up type.
std::int16_t PopupPeriod(CForm& window, std::int16_t item, std::int16_t type) {
  // The pop-up holds this period itself, so the type is handled before CPeriods is needed and
  // works even when no periods are installed.
  if (type == 4) return Windows().PopupStoredPeriod(window, item);
  const CPeriods* periods = CPeriods::Installed();
  const std::int32_t selected = Windows().PopupValue(window, item);
  // Without installed periods the other types answer 0, the same as an unknown type.
  if (!periods) return 0;
  switch (type) {
    case 1:
      return periods->OpenIndexToPeriod(selected);
    case 2:  // the first open period .. the current one
      // Pop-up items count from 1 while the offset counts from 0: item 1 adds 0 periods to the
      // first open one, item 3 adds 2.
      return periods->AddPeriods(periods->FirstOpenPeriod(), selected - 1);
    case 3:
      return periods->PeriodForOpenItem(selected);
    case 5:
      // The same offset rule as type 2, but counted from the first period that has data.
      return periods->AddPeriods(periods->FirstPeriodWithData(), selected - 1);
    case 6:
      return periods->PeriodForHistoryItem(selected, false);
    default:
      return 0;
  }
}

// Shared by SetFieldEnabling and SetFieldVisibility, which differ only in the call made at the
// end. The third argument is compared as a double and not truncated, so 0.5 or -1 turns the item
// on just as 1 does.
void SetEnablingOrVisibility(CParser* parser, ParameterArray* args, bool visibility) {
  if (!CheckExactCount(parser, args, 3)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  double on = 0;
  if (!window || !ItemArgument(parser, args, 1, *window, item) || !NumberArgument(parser, args, 2, on)) return;
  if (visibility) {
    Windows().SetItemVisible(*window, item, on != 0);
  } else {
    Windows().SetItemEnabled(*window, item, on != 0);
  }
}

}  // namespace

// Finds the window by form ID or by name instead of by handle. An unknown window, an argument of
// another kind or a failed read gives an empty text and no error; only a wrong count or an
// unusable field name raises one.
void IntrinsicGetUIField(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string field;
  if (!CheckExactCount(parser, args, 2) || !TextArgument(parser, args, 1, field)) return;
  const ScriptValue& which = *(*args)[0];
  CForm* window = nullptr;
  if (which.kind == kValueNumber) {
    // Saturating keeps a number beyond the 32-bit range at the nearest limit, where a plain cast
    // from double would be undefined.
    window = Windows().FindWindowByFormID(SaturatingInt32(which.payload.number));
  } else if (which.kind == kValueText) {
    window = Windows().FindWindowByName(CutUTF8(std::string(which.Text()), kWindowIdentifierMax));
  }
  std::string text;
  // The text is cleared on failure so that the answer is empty whatever the call left in it.
  if (window && Windows().GetItemText(*window, Windows().FindItemIndex(*window, field), text) != noErr) text.clear();
  SetTextResult(result, text);
}

// A value that names no open window gives an empty title rather than an error, so a script can use
// this call to probe a reference.
void IntrinsicGetWindowName(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string title;
  CForm* window = ResolveWindow(*(*args)[0]);
  if (window && Windows().GetItemText(*window, kWindowTitleField, title) != noErr) title.clear();
  SetTextResult(result, title);
}

void IntrinsicGetWindowID(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CForm* window = ResolveWindow(*(*args)[0]);
  SetTextResult(result, window ? Windows().Identifier(*window) : std::string());
}

void IntrinsicInstallToolbarIcon(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string handler;
  if (!TextArgument(parser, args, 1, handler)) return;
  handler = CutText(handler, 32);
  // A handler name of 19 is accepted and one of 20 is refused as not found; it is not shortened to
  // fit, since a shortened name would no longer match the handler.
  if (handler.size() > 19) return ReportObjectNotFound(parser);
  std::int32_t icon = 1024;
  // A third argument that is not a number is ignored and leaves the default icon; only a number is
  // converted.
  if (args->Count() > 2 && (*args)[2]->kind == kValueNumber && !TruncatedArgument(parser, args, 2, icon)) return;
  // The window is resolved last here, so a bad handler name or icon number is reported before a
  // closed window.
  CForm* window = WindowArgument(parser, args);
  if (!window) return;
  const std::string script = PStrToString(parser->ScriptName());
  SetNumberResult(result, Windows().AddToolbarButton(*window, static_cast<std::int16_t>(icon), script, handler));
}

void IntrinsicGetFieldCount(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  if (CForm* window = WindowArgument(parser, args)) SetNumberResult(result, Windows().ItemCount(*window));
}

void IntrinsicGetFieldNumber(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  std::string name;
  if (!window || !TextArgument(parser, args, 1, name)) return;
  // An unknown name is not an error: its -1 goes to the script, which can use it to test whether a
  // field exists.
  SetNumberResult(result, Windows().FindItemIndex(*window, name));
}

void IntrinsicGetFieldName(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  if (!window) return;
  // A second argument without a number gives nothing, without an error.
  ScriptValue& number = *(*args)[1];
  // This converts the argument in place, so its kind has to be tested again afterwards to learn
  // whether a number came out.
  ValueToNumber(number);
  if (number.kind != kValueNumber) return;
  SetTextResult(result, Windows().ItemName(*window, static_cast<std::int16_t>(SaturatingInt32(number.payload.number))));
}

// With a nonzero third argument a period pop-up answers the number of its period; everything else
// answers its text. A failed read leaves the result unset, unlike GetUIField, which gives an empty
// text.
void IntrinsicGetFieldValue(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  if (!window || !FieldArgument(parser, args, 1, *window, item)) return;
  double decode = 0;
  if (args->Count() >= 3 && !NumberArgument(parser, args, 2, decode)) return;
  if (decode != 0) {
    // Type 0 marks an item that is no period pop-up; it falls through to the plain text below, so
    // asking for decoding does no harm on other fields.
    if (const std::int16_t type = Windows().PeriodPopupType(*window, item); type != 0) {
      SetNumberResult(result, PopupPeriod(*window, item, type));
      return;
    }
  }
  std::string text;
  if (Windows().GetItemText(*window, item, text) == noErr) SetTextResult(result, text);
}

// Bit 1 of the optional flags sets the text as typing and gives no result; bit 2 puts the window's
// changed mark back as it was. Flags of 3 do both, and without flags neither happens. A refused
// text raises no error: the script sees only that no result was set.
void IntrinsicSetFieldValue(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  std::string text;
  std::int32_t flags = 0;
  if (!window || !FieldArgument(parser, args, 1, *window, item) || !TextArgument(parser, args, 2, text)) return;
  if (args->Count() >= 4 && !TruncatedArgument(parser, args, 3, flags)) return;
  const bool typing = (flags & 1) != 0;
  // Read before the item is set, because afterwards the mark could already include this change.
  // With bit 2 it is restored even if setting the text failed.
  const bool wasChanged = Windows().Changed(*window);
  const OSErr answer = Windows().SetItemFromText(*window, item, text, typing);
  if (flags & 2) Windows().SetChanged(*window, wasChanged);
  if (!typing && answer == noErr) SetTextResult(result, text);
}

void IntrinsicSetFieldEnabling(CParser* parser, ParameterArray* args, ScriptValue*) {
  SetEnablingOrVisibility(parser, args, false);
}

void IntrinsicSetFieldVisibility(CParser* parser, ParameterArray* args, ScriptValue*) {
  SetEnablingOrVisibility(parser, args, true);
}

void IntrinsicGotoField(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  if (!window || !ItemArgument(parser, args, 1, *window, item)) return;
  // The selection is touched only if the item accepted the focus, holds editable text and a start
  // was given. Otherwise the call ends quietly, and unusable start or end arguments are not even
  // converted, so they raise no error.
  if (!Windows().SelectItem(*window, item) || !Windows().IsEditText(*window, item) || args->Count() < 3) return;
  std::int32_t start = 0;
  std::int32_t end = 0;
  if (SelectionArguments(parser, args, 2, start, end)) Windows().SetItemSelection(*window, item, start, end);
}

void IntrinsicGotoNextField(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  if (CForm* window = WindowArgument(parser, args)) Windows().TabToNextItem(*window);
}

void IntrinsicGetListHandle(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  std::string name;
  // The argument is taken as a name even when it is a number, so items cannot be given by number
  // here as they can with FieldArgument.
  if (!window || !TextArgument(parser, args, 1, name)) return;
  CListPane* list = Windows().FindItemPane(*window, name);
  // A name without a list gives the handle 0 and no error, which lets a script test for the list.
  result->SetHandle(list ? Windows().HandleForList(*list) : 0);
}

namespace {

// What the insert built-ins share: the window, the item (which must take the list), the
// definition and the rows when given (text only); false once an error was raised.
struct ListInsert {
  CForm* window = nullptr;
  std::int16_t item = 0;
  std::string definition, rows;
  bool withRows = false;
};
// The member pointer lets one function serve both kinds of list: each built-in passes its own
// question, CanTakeEditList or CanTakeList. FieldArgument does not check the range, so this
// question is the only test of the item before the insert.
bool ListInsertArguments(CParser* parser, ParameterArray* args, bool (MScriptWindows::*canTake)(CForm&, std::int16_t),
                         ListInsert& insert) {
  if (!CheckArgumentCount(parser, args, 3)) return false;
  insert.window = WindowArgument(parser, args);
  if (!insert.window || !FieldArgument(parser, args, 1, *insert.window, insert.item)) return false;
  insert.withRows = args->Count() > 3;
  // Rows must already be text; a number is refused instead of converted. This check comes before
  // the definition is converted, so an unsuitable item is reported ahead of a bad definition.
  if (!(Windows().*canTake)(*insert.window, insert.item) || (insert.withRows && !(*args)[3]->IsText())) {
    ReportError(parser, kWindowValueNotValid);
    return false;
  }
  return TextArgument(parser, args, 2, insert.definition) &&
         (!insert.withRows || TextArgument(parser, args, 3, insert.rows));
}

}  // namespace

void IntrinsicInsertEditListObject(CParser* parser, ParameterArray* args, ScriptValue*) {
  ListInsert insert;
  std::string mode;
  if (!ListInsertArguments(parser, args, &MScriptWindows::CanTakeEditList, insert)) return;
  if (args->Count() > 4 && !TextArgument(parser, args, 4, mode)) return;
  // The word may stand anywhere in the mode text. Without a fifth argument the text is empty and
  // nothing is added automatically.
  const bool autoAdd = StrCaseContains(mode, "autoadd");
  // A null pointer for the rows says that none were given, which stays distinct from rows given as
  // an empty text.
  const OSErr code = Windows().InsertEditList(*insert.window, insert.item, insert.definition,
                                              insert.withRows ? &insert.rows : nullptr, autoAdd);
  if (code != noErr) ReportError(parser, code);
}

namespace {

// The list modes of InsertListObject: a text by its words, a number by its bits; null for
// an argument of another kind (ignored).
bool ListModeArgument(CParser* parser, ParameterArray* args, std::int32_t index, ScriptListMode& mode) {
  const ScriptValue& value = *(*args)[index];
  if (value.kind == kValueNumber) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, index, number)) return false;
    auto flags = static_cast<std::uint16_t>(number);
    // For example 0x2600 contains 0x400, so it becomes 0xa600; the next step removes 0x2000 and
    // leaves 0x8600. Its 0x200 turns dragging on and also stays in the flags.
    if (flags & 0x5c00) flags |= 0x8000;  // any of 0x4000, 0x1000, 0x800 and 0x400
    mode.flags = static_cast<std::uint16_t>(flags & ~0x2000);
    mode.drag = (flags & 0x200) != 0;
    return true;
  }
  // The mode keeps the values it was constructed with, and the insert goes on.
  if (!value.IsText()) return true;
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  // Without "multiple" the text gives 0xc000, the same flags as the number 0x4000. Dragging asked
  // for by word sets only mode.drag, not the 0x200 bit that a number would carry in the flags.
  mode.flags = StrCaseContains(text, "multiple") ? 0x8000 : 0xc000;
  mode.drag = StrCaseContains(text, "drag");
  return true;
}

}  // namespace

// The list is inserted only after every argument has been converted, so a bad mode leaves the
// window as it was.
void IntrinsicInsertListObject(CParser* parser, ParameterArray* args, ScriptValue*) {
  ListInsert insert;
  ScriptListMode mode;
  if (!ListInsertArguments(parser, args, &MScriptWindows::CanTakeList, insert)) return;
  if (args->Count() > 4 && !ListModeArgument(parser, args, 4, mode)) return;
  const OSErr code = Windows().InsertList(*insert.window, insert.item, insert.definition,
                                          insert.withRows ? &insert.rows : nullptr, mode);
  if (code != noErr) ReportError(parser, code);
}

void IntrinsicGetListContents(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, false);
  if (!list) return;
  std::int32_t which = 0, asSelection = 0;
  if (args->Count() > 1 && !TruncatedArgument(parser, args, 1, which)) return;
  if (args->Count() > 2 && !TruncatedArgument(parser, args, 2, asSelection)) return;
  // Handled first, so the third argument has no influence when the column definition is asked for.
  if (which == kListColumnDefinition) return SetTextResult(result, Windows().ListColumnsText(*list));
  // The third argument counts only together with 1: asking for all rows as a selection still gives
  // their text.
  if (which == kListSelectedOnly && asSelection != 0) {
    CSelection* records = Windows().HighlightedRecords(*list);
    // Not every list can offer its highlighted rows as records. The script gets an error here
    // instead of a null selection in the result.
    if (!records) {
      LogMessage("[ERROR] asked for selection from a list that does not have a selection");
      ReportError(parser, kErrBadArgument);
      return;
    }
    result->SetSelection(records);
    return;
  }
  SetTextResult(result, Windows().ListRowsText(*list, which == kListSelectedOnly));
}

void IntrinsicSetListContents(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 2)) return;
  CListPane* list = ListArgument(parser, args, false);
  if (!list) return;
  // Only the two kinds of list that scripts insert may have their rows replaced; other lists of a
  // window are refused before the rows are even converted.
  if (Windows().ScriptListKind(*list) != kScriptEditList && Windows().ScriptListKind(*list) != kScriptPlainList) {
    ReportError(parser, kErrListNotMadeByScript);
    return;
  }
  std::string rows;
  if (!TextArgument(parser, args, 1, rows)) return;
  Windows().SetListRows(*list, rows);
}

namespace {

// The permission of that name in the options array: absent, or whether it allows (a value
// that is 0 as a whole number forbids).
std::optional<bool> Permission(CAssociativeArray& options, const char* name) {
  Str255 key;
  StringToPStr(name, key);
  CIdentifier* found = CNameTable::Lookup(&options, key, 1);
  // A name that is missing from the array and one that is found but is no variable both end as
  // absent.
  CVariable* element = found ? found->AsVariable() : nullptr;
  if (!element) return std::nullopt;
  return element->GetLong() != 0;
}

}  // namespace

// Takes an array of named permissions. An array with only allowSorting set to 0 forbids sorting
// and leaves the other two absent, so the window layer can tell a permission that was not
// mentioned from one that was denied.
void IntrinsicSetOptionsForEditList(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 2)) return;
  CListPane* list = ListArgument(parser, args, false);
  if (!list) return;
  if ((*args)[1]->kind != kValueArray) return ReportError(parser, kErrTypeConversion);
  CAssociativeArray& options = *(*args)[1]->payload.array;
  ScriptEditListOptions permissions;
  permissions.sorting = Permission(options, "allowSorting");
  permissions.additions = Permission(options, "allowAdditions");
  permissions.deletions = Permission(options, "allowDeletions");
  // A list of the wrong kind is only logged; the script gets no error and cannot notice that its
  // options had no effect.
  if (!Windows().SetEditListOptions(*list, permissions)) LogMessage("[ERROR] SetOptionForEditList: not an edit list");
}

void IntrinsicAppendPopupItems(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  std::string items;
  if (!window || !FieldArgument(parser, args, 1, *window, item) || !TextArgument(parser, args, 2, items)) return;
  // FieldArgument lets an unknown name or number through, so this answer is where an item that
  // cannot take the entries becomes an error.
  if (!Windows().AppendPopupItems(*window, item, items)) ReportError(parser, kWindowValueNotValid);
}

void IntrinsicDeletePopupItems(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 2)) return;
  CForm* window = WindowArgument(parser, args);
  std::int16_t item = 0;
  if (!window || !FieldArgument(parser, args, 1, *window, item)) return;
  if (!Windows().DeletePopupItems(*window, item)) ReportError(parser, kWindowValueNotValid);
}

void IntrinsicGetListLineCount(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  if (CListPane* list = ListArgument(parser, args, false)) SetNumberResult(result, Windows().RowCount(*list));
}

void IntrinsicGetListName(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, false);
  CForm* window = list ? Windows().ListWindow(*list) : nullptr;
  // A list without a window leaves the result unset and raises no error.
  if (window) SetTextResult(result, Windows().ListItemName(*window, *list));
}

void IntrinsicGetDialogHandle(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, false);
  CForm* window = list ? Windows().ListWindow(*list) : nullptr;
  // Tests the list, not the window: without a list the error is already raised and the result
  // stays untouched, while a list without a window answers with the handle 0.
  if (list) result->SetHandle(window ? Windows().HandleForWindow(*window) : 0);
}

// The active row means two things: the row of the focus cell in an editable list, and the first
// highlighted row in any other.
void IntrinsicGetActiveListRow(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, false);
  if (!list) return;
  // Both start at -1, so that is the answer if FocusCell sets nothing. The column is needed only
  // because the call delivers the pair.
  std::int32_t row = -1;
  std::int32_t column = -1;
  if (Windows().IsEditable(*list)) {
    Windows().FocusCell(*list, row, column);
  } else {
    row = Windows().FirstHighlightedRow(*list);
  }
  SetNumberResult(result, row);
}

// Columns have a focus only in editable lists, so other lists are refused here, while
// GetActiveListRow accepts them.
void IntrinsicGetActiveListColumn(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, true);
  if (!list) return;
  std::int32_t row = -1;
  std::int32_t column = -1;
  Windows().FocusCell(*list, row, column);
  SetNumberResult(result, column);
}

void IntrinsicAppendColumnToStdEditList(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  const ScriptValue& value = *(*args)[0];
  CListPane* list = value.kind == kValueHandle ? Windows().FindListForHandle(value.payload.scriptHandle) : nullptr;
  std::string field, spec;
  if (!list) {
    ReportObjectNotFound(parser);
    return;
  }
  if (!TextArgument(parser, args, 1, field) || (args->Count() > 2 && !TextArgument(parser, args, 2, spec))) return;
  constexpr std::size_t kFieldNameMost = 31, kDefinitionMost = 62;
  // Texts that are too long are cut to 31 and 62 rather than refused, and a missing definition is
  // passed as an empty text. A column the list does not take gives the same error as an unknown
  // list.
  if (!Windows().AppendUserColumn(*list, CutUTF8(field, kFieldNameMost), CutUTF8(spec, kDefinitionMost))) {
    ReportObjectNotFound(parser);
    return;
  }
  SetNumberResult(result, 1);
}

void IntrinsicGetListField(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t row = 0;
  std::int32_t column = 0;
  // The order matters: RowArgument and ColumnArgument dereference the list, so it must be tested
  // first. A column outside the list is not caught here but comes back as a code from GetCellText.
  if (!list || !RowArgument(parser, args, 1, *list, row) || !ColumnArgument(parser, args, 2, *list, column)) return;
  std::string text;
  if (ListAnswer(parser, Windows().GetCellText(*list, row, column, text))) SetTextResult(result, text);
}

void IntrinsicSetListField(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 4)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t row = 0;
  std::int32_t column = 0;
  std::string text;
  if (!list || !RowArgument(parser, args, 1, *list, row) || !ColumnArgument(parser, args, 2, *list, column) ||
      !TextArgument(parser, args, 3, text)) {
    return;
  }
  OSErr answer = noErr;
  {
    // The inner block ends the count right after SetCellText, so it covers whatever that call sets
    // off but not the error or result that follows.
    StCellSetting setting;
    answer = Windows().SetCellText(*list, row, column, text);
  }
  if (ListAnswer(parser, answer)) SetTextResult(result, text);
}

// Above zero exactly while SetListField is inside SetCellText, so code reached from there can tell
// a change made by a script.
std::int32_t ListCellSettingsInProgress() { return sCellSettings; }

void IntrinsicAddListLine(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  CListPane* list = ListArgument(parser, args, true);
  if (!list) return;
  // The permission is a bit of its own, separate from deleting: a list may allow one and forbid
  // the other.
  if (!(Windows().AllowedRowEdits(*list) & kRowsMayBeAdded)) {
    ReportError(parser, kErrPrivilege);
    return;
  }
  Windows().AddLine(*list);
  // The rows are counted after the call, so the script gets the new total and not the position of
  // the added line.
  SetNumberResult(result, Windows().RowCount(*list));
}

void IntrinsicDeleteListLine(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t row = 0;
  // The row is checked before the permission, so a row outside the list gives the range error even
  // in a list that forbids deleting.
  if (!list || !RowArgument(parser, args, 1, *list, row)) return;
  if (!(Windows().AllowedRowEdits(*list) & kRowsMayBeDeleted)) {
    ReportError(parser, kErrPrivilege);
    return;
  }
  Windows().DeleteLine(*list, row);
  SetNumberResult(result, Windows().RowCount(*list));
}

void IntrinsicGotoListField(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 3)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t row = 0;
  std::int32_t column = 0;
  if (!list || !RowArgument(parser, args, 1, *list, row) || !ColumnArgument(parser, args, 2, *list, column)) return;
  // This also catches an unknown column name, whose -1 would otherwise reach the cell calls.
  if (column < 0 || column >= Windows().ColumnCount(*list)) {
    ReportError(parser, kErrNumberRange);
    return;
  }
  if (!Windows().IsCellEditable(*list, row, column)) {
    ReportError(parser, kErrPrivilege);
    return;
  }
  // A cell that refuses activation ends the call without an error, and the selection arguments are
  // then not looked at.
  if (!Windows().ActivateCell(*list, row, column) || args->Count() < 4) return;
  std::int32_t start = 0;
  std::int32_t end = 0;
  if (SelectionArguments(parser, args, 3, start, end)) Windows().SetCellSelection(*list, start, end);
}

void IntrinsicExchangeListRows(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t rowA = 0;
  std::int32_t rowB = 0;
  if (!list || !TruncatedArgument(parser, args, 1, rowA) || !TruncatedArgument(parser, args, 2, rowB)) return;
  const std::int32_t rows = Windows().RowCount(*list);
  // Rows count from 1 here, so a list of three accepts 1 to 3. A row out of range raises the
  // privilege error, not the range error of the other built-ins. Permission either to add or to
  // delete is enough to exchange.
  if (rowA < 1 || rowA > rows || rowB < 1 || rowB > rows || Windows().AllowedRowEdits(*list) == 0) {
    ReportError(parser, kErrPrivilege);
    return;
  }
  // The list itself counts from 0: exchanging rows 1 and 3 of the script moves rows 0 and 2.
  Windows().ExchangeRows(*list, rowA - 1, rowB - 1);
  SetNumberResult(result, rows);
}

void IntrinsicSortListByColumn(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  CListPane* list = ListArgument(parser, args, true);
  std::int32_t column = 0;
  double descending = 0;
  if (!list || !ColumnArgument(parser, args, 1, *list, column)) return;
  if (args->Count() >= 3 && !NumberArgument(parser, args, 2, descending)) return;
  // An unknown column name or a column outside the list does nothing and raises no error.
  if (column < 0 || column >= Windows().ColumnCount(*list)) return;
  const std::int16_t order = descending != 0 ? kSortDescending : kSortAscending;
  CForm* window = Windows().ListWindow(*list);
  const bool sorted = Windows().SortByColumn(*list, column, order);
  // When the sort did not take place the window records column -1, so it does not name a column
  // the rows are not sorted by. A list without a window is sorted with nothing recorded.
  if (window) Windows().SetSortState(*window, sorted ? column : -1, order);
}

void IntrinsicSetListSelect(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  CListPane* list = ListArgument(parser, args, false);
  if (!list) return;
  // The opposite of most list calls here: this one works on lists that are not editable and
  // reports an editable one as not found.
  if (Windows().IsEditable(*list)) {
    ReportObjectNotFound(parser);
    return;
  }
  std::int32_t row = 0;
  std::int32_t clearOld = 0;
  if (!TruncatedArgument(parser, args, 1, row) || !TruncatedArgument(parser, args, 2, clearOld)) return;
  // The row is passed on without a range check. The last argument was truncated, so 0.5 counts as
  // 0 and keeps the old selection, whereas SetFieldEnabling would take 0.5 as on.
  Windows().SelectRow(*list, row, clearOld != 0);
}
