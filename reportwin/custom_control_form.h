// CCustomControlForm: the Custom Control window (FORM 5593 "F_CUSTCTRL") in which one custom
// control of a report's settings dialog is defined: its kind, its label (which names the
// report variable that takes its value), the items of a popup or the value of an invisible
// control, the script of a Script control or the privilege a Check Privilege control
// requires. The window lays itself out for the kind chosen. OK writes the caller's control
// in place; Cancel leaves it as it was. A definition that could not work is refused on OK
// with the reason: a label missing, or a script naming the elevated keyword. In the script
// editor a new line starts indented as the line before it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "records/data/tables/privilege_numbers.h"
#include "reports/report_document.h"
#include "ui/framework/form.h"

constexpr std::int16_t kCustomControlForm = 5593;

// The privilege a new Check Privilege control offers (Signing and Using Unsigned Forms and
// Reports); the analysis preferences add kAccountEnquiryPrivilege.
constexpr std::int16_t kDefaultControlPrivilege = kSigningPrivilege;

// The stub a new Script control starts with.
extern const char kCustomScriptStub[];

// While set, the window hides the kind popup so that the control keeps its kind (the
// analysis preferences edit privilege controls only).
extern bool gCustomControlKindFixed;

// The label of a Check Privilege control: "Priv: " and the privilege's name (blanks that
// lead it dropped), cut to limit bytes on a character boundary.
std::string PrivilegeControlLabel(std::int16_t privilege, std::size_t limit);

// Why a control of that definition cannot be accepted ("" when it can): the reason shown.
std::string CustomControlFault(const CCustomControl& control);

class CCustomControlForm : public CForm {
 public:
  enum Item : std::int16_t {
    M_WHAT = 1, E_NAME, T_ITEMS, T_NAME, B_OK, B_CANCEL, E_EDITOR, E_ITEMS, M_PRIV
  };
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;  // parameter: the CCustomControl to edit
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void After() override;

  // The kind chosen in the popup (1 to 11).
  std::int16_t ChosenKind();
  // The control as OK would write it.
  CCustomControl Edited();

 private:
  void LayOut();
  void AutoIndent();
  std::int16_t ChosenPrivilege();
  CCustomControl* mControl = nullptr;
  std::size_t mEditorLength = 0;  // the script's length at the last change
};

// Runs the window on control; true when OK changed it.
bool EditCustomControl(CCustomControl& control);
