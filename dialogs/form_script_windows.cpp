/*
 * Gives scripts access to open form windows: finding and creating them, reading and setting their
 * items, and keeping a property value for each. Scripts hold numeric references, not pointers, and
 * two tables tie these references and the property values to the live windows. The first entry a
 * window gets in either table registers a disposal call that removes it from both, so an old
 * reference finds nothing. New custom windows receive their properties before they open and their
 * reference only once they have opened.
 */
#include "dialogs/form_script_windows.h"

#include <map>

#include "foundation/process_state.h"
#include "foundation/str_case.h"
#include "platform/window/controls.h"
#include "script/builtins/array_builtins.h"
#include "script/name_table.h"
#include "platform/window/window_system.h"
#include "ui/framework/control.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/wait_cursor.h"
#include "ui/framework/window.h"

namespace {

// Stands for the window's title in place of an item. GetItemText accepts it, while SetItemFromText
// turns it down as out of range.
constexpr std::int16_t kWindowTitleField = -1;
constexpr std::int16_t kEditTextKind = 8;

// The live windows scripts were given, by their reference; the numbers are not reused
// within a run (0 stays "no window").
std::map<std::uint32_t, CForm*> sReferences;
// Raised before use, so the first window gets 1.
std::uint32_t sLastReference = 0;
// The property values of windows, made on first use and dropped when the window goes.
std::map<const CForm*, ScriptValue> sProperties;

void DropProperties(std::map<const CForm*, ScriptValue>::iterator entry) {
  entry->second.Clear();
  sProperties.erase(entry);
}

// The window tells the tables when it goes, the first time either keeps it.
void ForgetWhenDisposed(CForm& window) {
  // An entry in either table means that the disposal call is already registered. Callers must
  // therefore come here before they insert: done the other way round, this would return early and
  // the window would never be forgotten.
  if (sProperties.contains(&window)) return;
  for (const auto& entry : sReferences)
    if (entry.second == &window) return;
  // Without this call the tables would keep a pointer to a dead window, and a later window at the
  // same address would inherit its reference and properties.
  window.disposalCalls.push_back([form = &window] { ForgetScriptWindowReference(form); });
}

// Numbering starts again from 1 after a reset. The loop asks for begin() each round because
// DropProperties erases the entry and so invalidates its iterator.
const ProcessStateReset kReset([] {
  sReferences.clear();
  sLastReference = 0;
  while (!sProperties.empty()) DropProperties(sProperties.begin());
});

std::vector<CForm*> FormsOf(const CList& windows) {
  std::vector<CForm*> forms;
  // CList counts from 1. Windows whose director is not a CForm are left out.
  for (std::int32_t i = 1; i <= windows.Count(); ++i)
    if (auto* form = dynamic_cast<CForm*>(static_cast<CWindow*>(windows.ItemAt(i))->Director())) forms.push_back(form);
  return forms;
}

bool IsActive(const CForm& form) { return gDesktop && form.window && gDesktop->activeWindow == form.window; }

// The first of the forms that match, or a later matching one that is the active window.
template <typename Match>
CForm* FirstOrActive(const std::vector<CForm*>& forms, Match match) {
  // With matches A, B and C of which B is active, A is taken first, B replaces it and C does not;
  // with none of them active, A stays.
  CForm* found = nullptr;
  for (CForm* form : forms)
    if (match(*form) && (!found || IsActive(*form))) found = form;
  return found;
}

}  // namespace

std::vector<CForm*> OpenForms() {
  if (!gDesktop) return {};
  // Normal windows come before floating ones, which decides the search by form ID when two windows
  // share one.
  std::vector<CForm*> forms = FormsOf(gDesktop->normalWindows);
  for (CForm* form : FormsOf(gDesktop->floatingWindows)) forms.push_back(form);
  return forms;
}

CForm* CFormScriptWindows::FindWindowForHandle(ScriptHandle handle) {
  // The range is checked before narrowing, since 0x100000005 would otherwise be cut to 5 and find
  // another script's window.
  const auto found = handle > 0xFFFFFFFFu ? sReferences.end() : sReferences.find(std::uint32_t(handle));
  return found == sReferences.end() ? nullptr : found->second;
}

ScriptHandle CFormScriptWindows::HandleForWindow(CForm& window) {
  // A window that already has a reference gets the same one again, so scripts can compare
  // references.
  for (const auto& [reference, form] : sReferences)
    if (form == &window) return reference;
  // When the numbers run out the answer is 0, no window, rather than a wrapped number that may
  // still be in use.
  if (sLastReference == 0xFFFFFFFFu) return 0;
  ForgetWhenDisposed(window);
  sReferences[++sLastReference] = &window;
  return sLastReference;
}

CForm* CFormScriptWindows::FindWindowByFormID(std::int32_t formID) {
  // Takes the first match even if a later one is the active window, unlike the searches by name.
  for (CForm* form : OpenForms())
    if (form->GetFormID() == formID) return form;
  return nullptr;
}

CForm* CFormScriptWindows::FindWindowByName(const std::string& identifier) {
  return FirstOrActive(OpenForms(), [&](CForm& form) { return form.GetFormNameString() == identifier; });
}

void GiveWindowProperties(CForm& window, const ScriptValue* properties) {
  // Anything but an array is ignored and makes no entry; WindowProperties creates one when it is
  // first asked.
  if (!properties || properties->kind != kValueArray) return;
  ForgetWhenDisposed(window);
  // A deep copy keeps the window's properties apart from the caller's array, so later changes to
  // one do not show in the other.
  sProperties[&window].SetArray(DeepCopyArray(*properties->payload.array));
}

std::int16_t CFormScriptWindows::CreateCustomWindow(const std::string& name, bool floating,
                                                    const ScriptValue* properties, ScriptHandle& reference) {
  ClearCustomWindowResult();
  CCustomForm* form = NewCustomWindow(name);
  if (!form) return kWindowNoDefinition;
  // Done before InitForm so that the properties are in place while the window opens.
  GiveWindowProperties(*form, properties);
  form->InitForm(floating ? kFloatingCustomWindow : kDocumentCustomWindow, nullptr, nullptr);
  // A window that did not open has gone already: its reference names nothing.
  reference = FindWindowForObject(form) ? HandleForWindow(*form) : 0;
  // A window that failed to open also returns noErr; the caller can tell only by the reference
  // being 0.
  return noErr;
}

std::int16_t CFormScriptWindows::RunModalCustomWindow(const std::string& name, const ScriptValue* properties,
                                                      std::string& result) {
  // Clears what an earlier window left, so that a window which sets no result does not hand back
  // the old one.
  ClearCustomWindowResult();
  CCustomForm* form = NewCustomWindow(name);
  if (!form) return kWindowNoDefinition;
  GiveWindowProperties(*form, properties);
  RunModalForm(form, kModalCustomWindow, nullptr, nullptr);
  result = CustomWindowResult();
  return noErr;
}

CForm* CFormScriptWindows::FindDocumentWindow(const std::string& name) {
  if (!gDesktop) return nullptr;
  // Only normal windows are searched, and case is ignored, whereas FindWindowByName includes
  // floating windows and compares exactly.
  return FirstOrActive(FormsOf(gDesktop->normalWindows),
                       [&](CForm& form) { return StrCaseEqual(form.GetFormNameString(), name); });
}

// A form without a window counts as closing too.
bool CFormScriptWindows::IsClosing(CForm& window) { return !window.window || window.window->disposing; }

void CFormScriptWindows::CloseLater(CForm& window) { CloseWindowLater(window); }

// The leading :: selects the framework's function; without it the method would call itself without
// end.
void CFormScriptWindows::StopBusyCursor() { ::StopBusyCursor(); }

void CFormScriptWindows::BringToFront(CForm& window) {
  if (!gDesktop || !window.window) return;
  CWindow::Select(window.window);
}

std::string CFormScriptWindows::Identifier(CForm& window) { return window.GetFormNameString(); }

std::int16_t CFormScriptWindows::ItemCount(CForm& window) { return window.ItemCount(); }

std::int16_t CFormScriptWindows::FindItemIndex(CForm& window, const std::string& name) {
  // Items count from 1, and the first of several equal names wins.
  for (std::int16_t item = 1; item <= window.ItemCount(); ++item)
    if (window.GetItemName(item) == name) return item;
  return -1;
}

std::string CFormScriptWindows::ItemName(CForm& window, std::int16_t item) {
  // An item out of range gives an empty name and no error, unlike GetItemText.
  return item >= 1 && item <= window.ItemCount() ? window.GetItemName(item) : std::string();
}

OSErr CFormScriptWindows::GetItemText(CForm& window, std::int16_t item, std::string& text) {
  // Tested ahead of the range check, which would reject -1.
  if (item == kWindowTitleField) {
    if (!window.window) return kWindowValueNotValid;
    text = CWindow::GetTitle(window.window);
    return noErr;
  }
  if (item < 1 || item > window.ItemCount()) return kWindowValueNotValid;
  text = window.ItemValueText(item);
  return noErr;
}

OSErr CFormScriptWindows::SetItemFromText(CForm& window, std::int16_t item, const std::string& text, bool typing) {
  if (item < 1 || item > window.ItemCount()) return kWindowValueNotValid;
  return window.ScriptSetItem(item, text, typing);
}

bool CFormScriptWindows::Changed(CForm& window) { return window.modified; }

void CFormScriptWindows::SetChanged(CForm& window, bool changed) { window.modified = changed; }

void CFormScriptWindows::SetItemEnabled(CForm& window, std::int16_t item, bool enabled) {
  window.ScriptEnableItem(item, enabled);
}

void CFormScriptWindows::SetItemVisible(CForm& window, std::int16_t item, bool visible) {
  window.ScriptShowItem(item, visible);
}

bool CFormScriptWindows::SelectItem(CForm& window, std::int16_t item) {
  CPane* pane = window.GetPane(item, -1);
  if (!pane) return false;
  window.SelectItem(item);
  // The selection counts as successful only if gGopher is now this item's pane.
  return gGopher == pane;
}

bool CFormScriptWindows::IsEditText(CForm& window, std::int16_t item) { return window.ItemKind(item) == kEditTextKind; }

void CFormScriptWindows::SetItemSelection(CForm& window, std::int16_t item, std::int32_t start, std::int32_t end) {
  auto* field = dynamic_cast<CControl*>(window.GetPane(item, -1));
  // Items that are not controls, or have no native window, are passed over without an error.
  if (!field || !field->NativeWindow()) return;
  gWindowSystem->SendMessage(field->NativeWindow(), EM_SETSEL, WParam(start), LParam(end));
}

void CFormScriptWindows::TabToNextItem(CForm& window) { window.TabToNextItem(); }

std::int16_t CFormScriptWindows::AddToolbarButton(CForm& window, std::int16_t icon, const std::string& script,
                                                  const std::string& handler) {
  return window.AddToolbarButton(icon, script, handler) ? 1 : 0;
}

ScriptValue* CFormScriptWindows::WindowProperties(CForm& window) {
  ForgetWhenDisposed(window);
  // The lookup makes an empty value on first use. Entries of a std::map do not move when others
  // come or go, so the pointer holds until this window is disposed of or the process state is
  // reset.
  return &sProperties[&window];
}

void ForgetScriptWindowReference(const CForm* window) {
  // The table is keyed by reference, so the window has to be searched for by value; one that was
  // never entered changes nothing.
  std::erase_if(sReferences, [window](const auto& entry) { return entry.second == window; });
  if (const auto entry = sProperties.find(window); entry != sProperties.end()) DropProperties(entry);
}
