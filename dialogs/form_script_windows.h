// The windows' answers to scripts' window built-ins. A script holds a window as
// a reference: a 32-bit number handed out from a table of live windows, never the window's
// address, so a reference kept after its window closed, or one a script made up, names no
// window and the built-in answers its error. Windows are found among the desktop's open
// windows (document windows front to back, then floating ones); custom windows are made
// from the definitions of the scripts' hosts (custom_form.h). The lists inside windows are
// the list layer's: the program installs its subclass (dialogs/list_script_windows.h). Main
// thread only.
#pragma once

#include <string>
#include <vector>

#include "script/builtins/script_windows.h"

// Copies a property argument (when it is an array, deeply) into the window's property value.
void GiveWindowProperties(CForm& window, const ScriptValue* properties);

class CFormScriptWindows : public MScriptWindows {
 public:
  CForm* FindWindowForHandle(ScriptHandle handle) override;
  ScriptHandle HandleForWindow(CForm& window) override;
  CForm* FindWindowByFormID(std::int32_t formID) override;
  CForm* FindWindowByName(const std::string& identifier) override;

  std::int16_t CreateCustomWindow(const std::string& name, bool floating, const ScriptValue* properties,
                                  ScriptHandle& reference) override;
  std::int16_t RunModalCustomWindow(const std::string& name, const ScriptValue* properties,
                                    std::string& result) override;
  ScriptValue* WindowProperties(CForm& window) override;
  CForm* FindDocumentWindow(const std::string& name) override;
  bool IsClosing(CForm& window) override;
  void CloseLater(CForm& window) override;
  void BringToFront(CForm& window) override;
  void StopBusyCursor() override;

  std::string Identifier(CForm& window) override;
  std::int16_t ItemCount(CForm& window) override;
  std::int16_t FindItemIndex(CForm& window, const std::string& name) override;
  std::string ItemName(CForm& window, std::int16_t item) override;
  OSErr GetItemText(CForm& window, std::int16_t item, std::string& text) override;
  OSErr SetItemFromText(CForm& window, std::int16_t item, const std::string& text, bool typing) override;
  bool Changed(CForm& window) override;
  void SetChanged(CForm& window, bool changed) override;
  void SetItemEnabled(CForm& window, std::int16_t item, bool enabled) override;
  void SetItemVisible(CForm& window, std::int16_t item, bool visible) override;
  bool SelectItem(CForm& window, std::int16_t item) override;
  bool IsEditText(CForm& window, std::int16_t item) override;
  void SetItemSelection(CForm& window, std::int16_t item, std::int32_t start, std::int32_t end) override;
  void TabToNextItem(CForm& window) override;
  std::int16_t AddToolbarButton(CForm& window, std::int16_t icon, const std::string& script,
                                const std::string& handler) override;
};

// Drops the window's reference and its property value; later look-ups of it fail. A window
// either table keeps calls it as it is disposed (CForm::disposalCalls), in every process.
void ForgetScriptWindowReference(const CForm* window);
// The open forms of the desktop, document windows front to back, then floating windows.
std::vector<CForm*> OpenForms();
