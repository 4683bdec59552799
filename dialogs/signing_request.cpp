/*
 * Asks the window factory whether it holds the signing window and runs it modally, giving false
 * without a window system or a window.
 */
#include "dialogs/signing_request.h"

#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

bool SigningWindowHeld() { return WindowTypeIsHeld(kSigningWindowType); }

bool RunSigningWindow() {
  if (!gWindowSystem) return false;
  CForm* window = new_by_enum_as<CForm>(kSigningWindowType);
  if (!window) return false;
  RunModalForm(window, kSigningForm, nullptr, nullptr);
  return true;
}
