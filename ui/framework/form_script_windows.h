// The window framework's answers to scripts' window built-ins. A script holds a window as
// a reference: a 32-bit number handed out from a table of live windows, never the window's
// address, so a reference kept after its window closed, or one a script made up, names no
// window and the built-in answers its error. Main thread only.
#pragma once

#include "script/builtins/script_windows.h"

class CFormScriptWindows : public MScriptWindows {
 public:
  CForm* FindWindowForHandle(ScriptHandle handle) override;
  ScriptHandle HandleForWindow(CForm& window) override;

  std::string Identifier(CForm& window) override;
  std::int16_t ItemCount(CForm& window) override;
  std::int16_t FindItemIndex(CForm& window, const std::string& name) override;
  std::string ItemName(CForm& window, std::int16_t item) override;
  OSErr GetItemText(CForm& window, std::int16_t item, std::string& text) override;
  std::int16_t AddToolbarButton(CForm& window, std::int16_t icon, const std::string& script,
                                const std::string& handler) override;
};

// Drops the window's reference (a closing window calls it); later look-ups of it fail.
void ForgetScriptWindowReference(const CForm* window);
// Makes the framework's answers the installed ones (windowed runs).
void InstallFormScriptWindows();
