/*
 * Answers scripts' questions about windows through a table that maps reference numbers to live
 * forms. HandleForWindow enters a form on its first request, FindWindowForHandle turns the number
 * back into the form, and the other answers work on the form found. InstallFormScriptWindows must
 * run before scripts can reach any of this, and ForgetScriptWindowReference must run before a
 * form's memory goes, or the table keeps a dangling pointer.
 */
#include "ui/framework/form_script_windows.h"

#include <map>

#include "ui/framework/form.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kWindowTitleField = -1;

// The live windows scripts were given, by their reference; the numbers are not reused
// within a run (0 stays "no window").
std::map<std::uint32_t, CForm*> sReferences;
// Raised before use, so the first reference is 1.
std::uint32_t sLastReference = 0;

}  // namespace

CForm* CFormScriptWindows::FindWindowForHandle(ScriptHandle handle) {
  // The width is checked before the cast: 0x100000001 would otherwise shrink to 1 and name another
  // window.
  const auto found = handle > 0xFFFFFFFFu ? sReferences.end() : sReferences.find(std::uint32_t(handle));
  return found == sReferences.end() ? nullptr : found->second;
}

ScriptHandle CFormScriptWindows::HandleForWindow(CForm& window) {
  // A window already in the table keeps its number, so a script can compare references for
  // equality.
  for (const auto& [reference, form] : sReferences)
    if (form == &window) return reference;
  // When the numbers run out the answer is 0, since wrapping round could hand out one still in
  // use.
  if (sLastReference == 0xFFFFFFFFu) return 0;
  sReferences[++sLastReference] = &window;
  return sLastReference;
}

std::string CFormScriptWindows::Identifier(CForm& window) { return window.GetFormNameString(); }

std::int16_t CFormScriptWindows::ItemCount(CForm& window) { return window.ItemCount(); }

std::int16_t CFormScriptWindows::FindItemIndex(CForm& window, const std::string& name) {
  // Items count from 1, names must match exactly, and the first of several equal names wins.
  for (std::int16_t item = 1; item <= window.ItemCount(); ++item)
    if (window.GetItemName(item) == name) return item;
  return -1;
}

std::string CFormScriptWindows::ItemName(CForm& window, std::int16_t item) {
  return item >= 1 && item <= window.ItemCount() ? window.GetItemName(item) : std::string();
}

OSErr CFormScriptWindows::GetItemText(CForm& window, std::int16_t item, std::string& text) {
  if (item == kWindowTitleField) {
    if (!window.window) return kWindowValueNotValid;
    text = CWindow::GetTitle(window.window);
    return noErr;
  }
  if (item < 1 || item > window.ItemCount()) return kWindowValueNotValid;
  text = window.ItemValueText(item);
  return noErr;
}

std::int16_t CFormScriptWindows::AddToolbarButton(CForm& window, std::int16_t icon, const std::string& script,
                                                  const std::string& handler) {
  return window.AddToolbarButton(icon, script, handler) ? 1 : 0;
}

void ForgetScriptWindowReference(const CForm* window) {
  // Compares addresses only and never looks into the form, so it can be called while the form is
  // being torn down.
  std::erase_if(sReferences, [window](const auto& entry) { return entry.second == window; });
}

void InstallFormScriptWindows() {
  // Static because its address is handed over and must stay good after this function returns.
  static CFormScriptWindows windows;
  SetScriptWindows(&windows);
}
