// What the built-ins of scripts ask of the program: the script hosts and the package loader
// load, unload and read scripts, and the output layer turns spool documents into PDF. A run
// without windows has none to redraw, no manual window to show a keyword in and no dialog to
// choose a folder in; the windowed program adds them (CDesktopScriptApplication).
#pragma once

#include <string>

#include "script/builtins/script_application.h"

class CProgramScriptApplication : public MScriptApplication {
 public:
  bool LoadScriptFile(const std::string& path, const ScriptValue*, bool appDomain) override;
  void UnloadPackage(const std::string& path) override;
  bool ScriptText(ConstStr255Param caller, const std::string& name, std::string& text) override;
  std::string LoadedScripts(bool selectedOnly) override;
  void DumpLoadedScripts(bool detail) override;
  bool UserBreakRequested() override;
  std::string SpoolToPdf(const std::string& path) override;
  // Without windows no folder is chosen ("" for a prompt); without a prompt the last safe
  // folder, as the preferences leave it when they cannot open.
  std::string AddSafePath(const std::string& prompt) override;
};
