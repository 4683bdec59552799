// CScriptReplace: the Replace dialog of the script editor (FORM 3027 "F_SCRIPTREPLACE"),
// modal: the text to find and the text to put in its place, each at most 255 bytes;
// "Replace All" answers them, Cancel leaves the script as it was. Main thread only.
#pragma once

#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kScriptReplaceForm = 3027;

class CScriptReplace : public CForm {
 public:
  enum Item : std::int16_t { B_REPLACE = 1, B_CANCEL, E_FIND, T_FIND, E_WITH, T_WITH };

  struct Request {
    std::string find, with;
  };

  // parameter: the Request, whose texts the fields show and, on Replace All, receive.
  bool Before(void* parameter) override;
  void After() override;

 private:
  Request* mRequest = nullptr;
};

// Runs the dialog over the request; false when cancelled (or no dialog could be shown).
bool AskScriptReplace(CScriptReplace::Request& request);
