// CScriptName: the naming dialog of the script editor (FORM 3008 "F_NEWSCRIPT"), modal:
// the name field (at most 31 characters) with the prompt "Please name the script:". Its
// kind buttons offer a new script or a new window layout; window layouts are made in the
// layout designer, so the dialog offers scripts only and hides them. Renaming has no kind
// to choose: the dialog closes up over the buttons' row and is shorter. Main thread only.
#pragma once

#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kScriptNameForm = 3008;

class CScriptName : public CForm {
 public:
  enum Item : std::int16_t { B_CREATE = 1, B_CANCEL, E_FOLDERNAME, T_PROMPT, R_SCRIPT, R_FORM };

  // What the dialog is asked: the caller's name, shown in the field and replaced by the
  // typed one on OK, and whether an existing script is being renamed.
  struct Request {
    std::string name;
    bool rename = false;
  };

  // parameter: the Request.
  bool Before(void* parameter) override;
  void After() override;

 private:
  Request* mRequest = nullptr;
};

// Runs the dialog over name (renaming a script when rename); false when cancelled (or no
// dialog could be shown).
bool AskScriptName(std::string& name, bool rename = false);
