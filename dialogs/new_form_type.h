// CNewFormType: the modal window of the New Custom Form command (FORM 3109 "F_FD_TYPE",
// "New Custom Form"), which asks for the type of a new printed form and whether it is a
// Form Group. It opens with the type chosen last (at first Invoice/Receipt) and, after OK,
// keeps the chosen type and the group choice for the caller and for the next opening.
#pragma once

#include "foundation/types.h"
#include "ui/framework/form.h"

constexpr std::int16_t kNewFormTypeForm = 3109;
// The New Custom Form command of the File menu.
constexpr std::int32_t kNewCustomFormCommand = 12609;

class CNewFormType : public CForm {
 public:
  // Shows the Asset Label choice and selects the radio of the last chosen type.
  bool Before(void* parameter) override;
  // The selected radio's type becomes the last chosen type; the group choice is the check box.
  void After() override;
};

// The type and group choice of the last accepted window ('INVC' and false at first).
FourCharCode LastNewFormType();
bool LastNewFormGroupChosen();
// Runs the window modally; true when the user accepted it.
bool AskNewFormType();
