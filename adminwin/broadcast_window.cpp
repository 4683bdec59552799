/*
 * Carries the broadcast text between the caller's string and the edit field; the form holds only a
 * pointer, so the string must outlive the modal run.
 */
#include "adminwin/broadcast_window.h"

#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

bool CGetBroadcast::Before(void* parameter) {
  mMessage = static_cast<std::string*>(parameter);
  if (mMessage) SetTextString(E_MESSAGE, *mMessage);
  return CForm::Before(parameter);
}

void CGetBroadcast::After() {
  if (mMessage) *mMessage = CutUTF8(GetTextString(E_MESSAGE), 255);
  CForm::After();
}

bool RunBroadcastWindow(std::string& message) {
  return RunModalFormInCall(new CGetBroadcast, kBroadcastForm, &message, nullptr);
}
