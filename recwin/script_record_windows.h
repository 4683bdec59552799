// The program's answers to scripts with the record windows they run modally
// (ModalTransactionWindow, ModalJobsheetEntryWindow): the list layer's answers
// (dialogs/list_script_windows.h) and a transaction or job sheet item window made by the
// window factory (types 3 and 24), run modally over the record a script numbers, the
// records of its selection or a new record of the type it names (the windows' own setting
// of the next new record's type); the navigation buttons scripts give record windows, and
// the record a record window shows, which a script may read and write; and the navigator
// links scripts follow as report links are followed; a record's sticky notes shown in the
// note editor.
// Main thread.
#pragma once

#include "dialogs/list_script_windows.h"

class CRecordScriptWindows : public CListScriptWindows {
 public:
  bool RunModalRecordWindow(ScriptRecordWindow which, const ScriptRecordChoice& choice,
                            const ScriptValue* properties) override;
  bool SetRecordNavigationButtons(CForm& window, const std::string& previous, const std::string& next,
                                  const std::string& ok) override;
  CRecord* WindowRecord(CForm& window, bool& isNew) override;
  bool ShowWrittenRecord(CForm& window) override;
  void FollowNavigatorLink(const std::string& link, const std::string* coach) override;
  std::int32_t ShowStickyNotes(CForm& window, std::int16_t table, std::uint32_t sequence) override;
};

// Installs the program's answers to scripts (with lists and record windows) and the makers
// of list panes.
void InstallRecordScriptWindows();
