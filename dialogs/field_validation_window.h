// CCustomValidate: the Field Validation window (FORM 12346 "F_SPECLIST"), in which the
// rule of one field is chosen: a value from an existing validation list, a value from a new
// list typed there line by line, or a value that makes a formula true. Record windows run
// it from a field's right-click menu ("Custom Validation..."). It works on its caller's
// choice and changes it only when accepted. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/rec_list.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFieldValidationForm = 12346;

// A field's rule ("List:" and a list's name, or "Expr:" and a formula) and whether the
// window offers, and the user chose, to check the rule again when the record is saved.
struct FieldValidationChoice {
  std::string rule;
  bool offerReapply = false;
  bool reapply = false;
};

class CCustomValidate : public CForm {
 public:
  enum Item : std::int16_t {
    kExpr = 1, kCancel, kOK, kMode, kList, kMakeNew, kName, kNameLabel, kValues, kNewListLabel, kPrompt, kBack,
    kFormulaHelp, kReapply
  };
  enum class Mode { kList, kNewList, kFormula };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  // A click in the list of lists is heard as a hit on it.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dispose() override;

  Mode CurrentMode() const { return mMode; }
  // The name of the highlighted list ("" none); highlights the named one (letter case
  // ignored), false when there is none.
  std::string HighlightedList();
  bool HighlightList(const std::string& name);

 private:
  void ShowMode(Mode mode);
  FieldValidationChoice* mChoice = nullptr;  // the caller's
  Mode mMode = Mode::kList;
  FormRecordList mLists;  // the "Lists" records
};

// Runs the window on the choice; true (the choice changed) when accepted.
bool ChooseFieldValidation(FieldValidationChoice& choice);
