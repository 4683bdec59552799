// CScriptEditorDoc: the script document window, the Scripts window over a script of its
// own rather than the document's: New Script (Ctrl+Alt+N) opens one untitled ("Untitled
// Script document", then "... 2", "... 3" while the program runs) holding one inactive
// script "New_Script" made from the new-script text. Its host of its own joins the chain of
// hosts (kind EditorDocDomain), so an activated script runs like any other while the
// window is open. Save writes the script's text to a ".rororudu" file (asking for its name
// the first time, "Save Script As"), through a temporary file renamed into place; closing
// a changed window asks whether to save. Opening a ".rororudu" file (File > Open) shows it
// in a window of its own (the one already showing it comes to the front). Main thread only.
#pragma once

#include <string>

#include "scriptwin/script_editor.h"

class CScriptEditorDoc : public CScriptEditor {
 public:
  std::string path;  // the file saved to; empty while untitled

  bool EditsDocumentScripts() const override { return false; }
  // The file's name; the window title while untitled.
  std::string DocumentName() const override;
  bool InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) override;
  void Dispose() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  bool ConfirmClose(bool quitting) override;

  // Fills a new window: the untitled script, its title, its host in the chain.
  void OpenUntitled();
  // Fills a new window with the script of a file, named after it, inactive; false (with an
  // alert) when the file cannot be read or is too long for a script.
  bool OpenFile(const std::string& file);
  // Writes the script to path (asking for one when there is none); false when cancelled or
  // the file could not be written (the window stays modified).
  bool Save();
  // Asks for a path, then saves there.
  bool SaveAs();

 private:
  // The window's host joins the chain of hosts as an editor document's.
  void JoinChain();
};

// The title of the n-th untitled script document (n from 0).
std::string UntitledScriptTitle(int n);
// New Script: a new untitled script document; null when none could be opened.
CScriptEditorDoc* OpenNewScriptDocument();
// A script file's window: the one showing it brought to the front, or a new one; null when
// the user lacks the privilege Scripting (told) or the file would not open.
CScriptEditorDoc* OpenScriptDocument(const std::string& file);
