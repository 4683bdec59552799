// What the built-ins of scripts need of the layers above them: the script hosts and
// packages (LoadScriptFile, UnloadPackage, GetScriptText, GetPlugins "scripts", the
// diagnostic switches), and turning a spool document into a PDF (PreviewXMLtoPDF). The
// composition root (app/) installs the program's answers at start-up; the defaults know no
// scripts and make no PDF. Main thread.
#pragma once

#include <string>

#include "foundation/dates.h"
#include "foundation/types.h"

struct ScriptValue;

class MScriptApplication {
 public:
  virtual ~MScriptApplication() = default;
  // Loads the script or package file at path into a new host of the application's domain
  // (appDomain) or the document's, handing it parameters (an array value, or null); the
  // loader's answer.
  virtual bool LoadScriptFile(const std::string&, const ScriptValue*, bool) { return false; }
  // Unloads the package loaded from path ("Unloading package %s" logged), unless a script
  // editor holds it.
  virtual void UnloadPackage(const std::string&) {}
  // The source of the loaded script name as the script caller may read it: scripts of its
  // own package and scripts of no package. False when there is none it may read.
  virtual bool ScriptText(ConstStr255Param, const std::string&, std::string&) { return false; }
  // The loaded scripts, each "active:" or "inactive:" and its name followed by a line feed
  // (all), or the one selected in the script editor (selectedOnly: none without an editor).
  virtual std::string LoadedScripts(bool) { return {}; }
  // Logs every loaded package with its domain and scripts (detail: with their tables).
  virtual void DumpLoadedScripts(bool) {}
  // Runs the "DatabaseModified" handlers of the loaded scripts with the date and text; the
  // text they leave.
  virtual std::string DatabaseModified(Date1904, const std::string&) { return {}; }
  // The user asked to stop the running script (the shell's Ctrl+C).
  virtual bool UserBreakRequested() { return false; }
  // The click count of the last mouse event: 1 after a single click, 2 after a double
  // click...; 0 before any.
  virtual std::int32_t LastClickCount() { return 0; }
  // Replays the spool document at path into a new PDF named after "XMLtoPDF"; its path, or
  // "" when the spool document cannot be read.
  virtual std::string SpoolToPdf(const std::string&) { return {}; }
  // Redraws every open window (the windowed program; nothing elsewhere).
  virtual void RedrawAllWindows() {}
  // Shows the manual's entry for a word (a handler's or built-in's name), as the script
  // editor's Help on this does; false when there is no entry or nothing to show it with.
  virtual bool ShowHelpForKeywords(const std::string&) { return false; }
  // AddSafePath: with a prompt, the folder the user chooses in a folder dialog asking it,
  // added to the folders scripts may use unless listed already ("" when cancelled);
  // without one, the last of those folders after the user has edited them in the
  // preferences' Script Security tab.
  virtual std::string AddSafePath(const std::string&) { return {}; }
};

// Installed by the composition root (null: the defaults).
void InstallScriptApplication(MScriptApplication* application);
MScriptApplication& ScriptApplication();
