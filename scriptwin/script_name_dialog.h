// CScriptName: the naming dialog of the script editor (FORM 3008 "F_NEWSCRIPT"), modal:
// the name field (at most 31 characters) with the prompt "Please name the script:". Its
// kind buttons offer a new script or a new window layout; window layouts are made in the
// layout designer, so the dialog offers scripts only and hides them. Main thread only.
#pragma once

#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kScriptNameForm = 3008;

class CScriptName : public CForm {
 public:
  enum Item : std::int16_t { B_CREATE = 1, B_CANCEL, E_FOLDERNAME, T_PROMPT, R_SCRIPT, R_FORM };

  // parameter: the caller's name, shown in the field and replaced by the typed one on OK.
  bool Before(void* parameter) override;
  void After() override;

 private:
  std::string* mName = nullptr;
};

// Runs the dialog over name; false when cancelled (or no dialog could be shown).
bool AskScriptName(std::string& name);
