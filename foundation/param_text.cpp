/*
 * Keeps four process-wide handles, each holding its own string made by NewString. ParamText
 * replaces them, AlertParameter lends them out, and a reset of the process state disposes them
 * through ClearAlertParameters.
 */
#include "foundation/param_text.h"

#include "foundation/memory.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"

namespace {
Handle sAlertParameters[4] = {nullptr, nullptr, nullptr, nullptr};
}

void ParamText(ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2, ConstStr255Param p3) {
  const ConstStr255Param texts[4] = {p0, p1, p2, p3};
  for (int i = 0; i < 4; ++i) {
    if (!texts[i]) continue;
    DisposeHandle(sAlertParameters[i]);
    sAlertParameters[i] = NewString(texts[i]);
  }
}

void ParamText0(std::string_view text) {
  Str255 parameter = {0};
  StringToPStr(text, parameter);
  ParamText(parameter, nullptr, nullptr, nullptr);
}

Handle AlertParameter(int index) { return (index >= 0 && index < 4) ? sAlertParameters[index] : nullptr; }

void ClearAlertParameters() {
  // By reference, so that null lands in the array itself; otherwise AlertParameter would go on
  // handing out a disposed handle.
  for (Handle& parameter : sAlertParameters) {
    DisposeHandle(parameter);
    parameter = nullptr;
  }
}
const ProcessStateReset kResetAlertParameters(&ClearAlertParameters);
