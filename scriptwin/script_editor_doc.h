// CScriptEditorDoc: the script document window, the Scripts window over a script of its
// own rather than the document's: New Script (Ctrl+Alt+N) opens one untitled ("Untitled
// Script document", then "... 2", "... 3" while the program runs) holding one inactive
// script "New_Script" made from the new-script text. Its host of its own joins the chain of
// hosts (kind EditorDocDomain), so an activated script runs like any other while the
// window is open. Save writes the script's text to a ".rororudu" file (asking for its name
// the first time, "Save Script As"), through a temporary file renamed into place; closing
// a changed window asks whether to save. Main thread only.
#pragma once

#include <string>

#include "scriptwin/script_editor.h"

class CScriptEditorDoc : public CScriptEditor {
 public:
  std::string path;  // the file saved to; empty while untitled

  bool EditsDocumentScripts() const override { return false; }
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool ConfirmClose(bool quitting) override;

  // Fills a new window: the untitled script, its title, its host in the chain.
  void OpenUntitled();
  // Writes the script to path (asking for one when there is none); false when cancelled or
  // the file could not be written (the window stays modified).
  bool Save();
  // Asks for a path, then saves there.
  bool SaveAs();
};

// The title of the n-th untitled script document (n from 0).
std::string UntitledScriptTitle(int n);
// New Script: a new untitled script document; null when none could be opened.
CScriptEditorDoc* OpenNewScriptDocument();
