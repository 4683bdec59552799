// The window events of a native host: each builds its handler key from the event name and
// the window's names (window, item, list, column, subtype), wraps the window and the
// details as values, tells the chained host where the interface has an operation for it,
// names the event in gEventInProgress where it does so, and dispatches.
#include <memory>
#include <optional>

#include "foundation/pstring.h"
#include "script/builtins/script_windows.h"
#include "script/compiler/event_names.h"
#include "script/compiler/native_helper_script.h"

namespace {

MWindowEventQueries& Q() { return WindowEventQueries(); }

// Sets gEventInProgress for the event's life when given a name.
class StMaybeEvent {
 public:
  explicit StMaybeEvent(const char* event) {
    if (event) mEvent.emplace(event);
  }

 private:
  std::optional<StEventInProgress> mEvent;
};

ScriptValue Reference(const void* object) {
  ScriptValue value;
  value.SetHandle(ScriptHandle(reinterpret_cast<std::uintptr_t>(object)));
  return value;
}

// A window as scripts hold it: its number in the installed windows' table.
ScriptValue WindowReference(CForm& window) {
  ScriptValue value;
  value.SetHandle(ScriptWindows().HandleForWindow(window));
  return value;
}

ScriptValue Text(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

ScriptValue Number(std::int32_t number) {
  ScriptValue value;
  value.SetNumber(number);
  return value;
}

// Dispatches with the values, which it frees.
bool Dispatch(NativeHelperScript& host, std::int16_t event, const std::vector<std::string>& keyParts,
              std::vector<ScriptValue> values) {
  std::vector<std::string> parts{EventHandlerName(event)};
  parts.insert(parts.end(), keyParts.begin(), keyParts.end());
  Str255 key;
  MakeHandlerKey(parts, key);
  const bool verdict = host.NativeInvokeForCollection(event, key, values);
  for (ScriptValue& value : values) value.Clear();
  return verdict;
}

std::vector<std::string> WindowParts(CForm& window) { return {Q().WindowName(window), Q().WindowSubtype(window)}; }

std::vector<std::string> ItemParts(CForm& window, std::int16_t item) {
  return {Q().WindowName(window), Q().ItemName(window, item), Q().WindowSubtype(window)};
}

std::vector<std::string> CellParts(CForm& window, CListPane& pane, std::int32_t column, bool leaving) {
  return {Q().WindowName(window), MakeHandlerNamePart(Q().ListName(window, pane, leaving)),
          MakeHandlerNamePart(Q().ColumnName(pane, column)), Q().WindowSubtype(window)};
}

std::vector<ScriptValue> WindowValues(CForm& window) {
  std::vector<ScriptValue> values;
  values.push_back(WindowReference(window));
  return values;
}

std::vector<ScriptValue> FieldValues(CForm& window, std::int16_t item, const std::string& text) {
  std::vector<ScriptValue> values = WindowValues(window);
  values.push_back(Text(Q().ItemName(window, item)));
  values.push_back(Text(text));
  return values;
}

std::vector<ScriptValue> CellValues(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                                    const std::string& text) {
  std::vector<ScriptValue> values = WindowValues(window);
  values.push_back(Reference(&pane));
  values.push_back(Number(row));
  values.push_back(Number(column));
  values.push_back(Text(text));
  return values;
}

constexpr std::int16_t kEditFieldItem = 8;
constexpr std::int16_t kListItem = 11;

}  // namespace

void NativeHelperScript::Before(CForm& window) {
  const StEventInProgress event("Before");
  if (!Q().ShowsBeforeEvents(window)) return;
  ++beforeCount;
  if (mChained) mChained->Before(window);
  Dispatch(*this, kEventBefore, WindowParts(window), WindowValues(window));
}

bool NativeHelperScript::Validate(CForm& window) {
  if (mChained && !mChained->Validate(window)) return false;
  return Dispatch(*this, kEventValidate, WindowParts(window), WindowValues(window));
}

void NativeHelperScript::CancelForm(CForm& window) {
  const StEventInProgress event("CancelForm");
  if (mChained) mChained->CancelForm(window);
  Dispatch(*this, kEventCancel, WindowParts(window), WindowValues(window));
}

void NativeHelperScript::After(CForm& window) {
  if (mChained) mChained->After(window);
  Dispatch(*this, kEventAfter, WindowParts(window), WindowValues(window));
}

void NativeHelperScript::RunWindowHandler(CForm& window, const std::string& key) {
  Str255 name;
  StringToPStr(key, name);
  InvokeHandler(name, WindowValues(window));
}

void NativeHelperScript::Close(CForm& window) {
  const StEventInProgress event("Close");
  Dispatch(*this, kEventClose, WindowParts(window), WindowValues(window));
}

bool NativeHelperScript::ConfirmClose(CForm& window) {
  const StEventInProgress event("ConfirmClose");
  Q().SetBusy(window, true);
  const bool verdict = Dispatch(*this, kEventConfirmClose, WindowParts(window), WindowValues(window));
  Q().SetBusy(window, false);
  return verdict;
}

// The chained host has no idle operation; it is not told.
void NativeHelperScript::Dawdle(CForm& window) {
  Dispatch(*this, kEventDawdle, WindowParts(window), WindowValues(window));
}

void NativeHelperScript::ItemHit(CForm& window, std::int16_t item) {
  const bool notAnItem = item < 1 || item > Q().ItemCount(window);
  const std::int16_t kind = notAnItem ? 0 : Q().ItemKind(window, item);
  const StMaybeEvent event(notAnItem || kind == kEditFieldItem ? "Edit field ItemHit" : nullptr);
  std::vector<std::string> parts = ItemParts(window, item);
  std::vector<ScriptValue> values = WindowValues(window);
  values.push_back(Text(Q().ItemName(window, item)));
  CListPane* pane = kind == kListItem ? Q().ItemList(window, item) : nullptr;
  if (pane) {
    std::int32_t row = 0, column = 0;
    if (Q().IsEditableList(*pane)) {
      Q().CurrentCell(*pane, row, column);
      // The column name follows the subtype; the whole key is cut to 63 bytes again.
      if (!parts.back().empty()) parts.push_back(MakeHandlerNamePart(Q().ColumnName(*pane, column)));
      else parts.back() = MakeHandlerNamePart(Q().ColumnName(*pane, column));
    }
    values.push_back(Reference(pane));
    values.push_back(Number(row));
    values.push_back(Number(column));
  }
  Dispatch(*this, kEventItemHit, parts, std::move(values));
}

void NativeHelperScript::EnterField(CForm& window, std::int16_t item, const std::string& text) {
  const StEventInProgress event("EnterField");
  Dispatch(*this, kEventEnterField, ItemParts(window, item), FieldValues(window, item, text));
}

bool NativeHelperScript::ValidateField(CForm& window, std::int16_t item, const std::string& text) {
  const StEventInProgress event("ValidateField");
  if (mChained && !mChained->ValidateField(window, item, text)) return false;
  return Dispatch(*this, kEventValidateField, ItemParts(window, item), FieldValues(window, item, text));
}

void NativeHelperScript::ExitedField(CForm& window, std::int16_t item, const std::string& text) {
  const StEventInProgress event("ExitedField");
  if (mChained) mChained->ExitedField(window, item, text);
  Dispatch(*this, kEventExitedField, ItemParts(window, item), FieldValues(window, item, text));
}

bool NativeHelperScript::ValidateCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                                      const std::string& text) {
  const StEventInProgress event("ValidateCell");
  if (mChained && !mChained->ValidateCell(window, pane, row, column, text)) return false;
  return Dispatch(*this, kEventValidateCell, CellParts(window, pane, column, true),
                  CellValues(window, pane, row, column, text));
}

void NativeHelperScript::ExitedCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                                    const std::string& text) {
  const StEventInProgress event("ExitedCell");
  if (mChained) mChained->ExitedCell(window, pane, row, column, text);
  Dispatch(*this, kEventExitedCell, CellParts(window, pane, column, true), CellValues(window, pane, row, column, text));
}

// The chained host's EnterCell does nothing; it is not told.
void NativeHelperScript::EnterCell(CForm& window, CListPane& pane, std::int32_t row, std::int32_t column,
                                   const std::string& text) {
  const StEventInProgress event("EnterCell");
  Dispatch(*this, kEventEnterCell, CellParts(window, pane, column, false), CellValues(window, pane, row, column, text));
}

bool NativeHelperScript::TweakColumnList(CForm& window, CListPane& pane) {
  const StEventInProgress event("TweakColumnList");
  const std::string list = MakeHandlerNamePart(Q().ListName(window, pane, false));
  std::vector<ScriptValue> values = WindowValues(window);
  values.push_back(Reference(&pane));
  values.push_back(Text(Q().ListName(window, pane, false)));
  Dispatch(*this, kEventTweakColumnList, {Q().WindowName(window), list, Q().WindowSubtype(window)}, std::move(values));
  return true;
}

void NativeHelperScript::URLCallback(CForm& window, const std::string& webViewName, const std::string& address) {
  std::vector<ScriptValue> values = WindowValues(window);
  values.push_back(Text(webViewName));
  values.push_back(Text(address));
  Dispatch(*this, kEventURLCallback, {Q().WindowName(window), webViewName}, std::move(values));
}
