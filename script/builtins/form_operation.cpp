/*
 * Keeps the one installed form operation behind a function pointer and hands requests to it,
 * passing its answer back unchanged; a process state reset clears the pointer again.
 */
#include "script/builtins/form_operation.h"

#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

FormOperation gFormOperation = nullptr;
const ProcessStateReset kResetFormOperation([] { gFormOperation = nullptr; });

}  // namespace

BV_STARTUP_CODE void SetFormOperation(FormOperation operation) { gFormOperation = operation; }

bool RunFormOperation(const FormRequest& request, std::string& text) {
  if (!gFormOperation) {
    text = "Not implemented";
    return false;
  }
  return gFormOperation(request, text);
}
