// The process-wide state the code checks share with the choice lists and the windows that
// call them: the empty-field flag (a window sets it before leaving an empty code field by
// Tab, so that the check lists every record instead of accepting the empty code), the
// department choice text (set by the account checks, written by the account choice list),
// and the codes typed last, which the new-record windows take as their code. Main thread.
#pragma once

#include <string>

struct CodeFieldState {
  bool emptyFieldFlag = false;
  // "" a department is required where the account has a group; " " departments are not
  // offered; "-" offered, none chosen; else the chosen department's code.
  std::string departmentChoice;
  std::string newAccountCode, newNameCode, newProductCode, newJobCode;
  // Set while a job code field runs the job window to create the job it was given: the
  // window then neither browses on nor saves-and-news, and OK is its default button.
  bool jobWindowForField = false;
};

CodeFieldState& CodeFields();
