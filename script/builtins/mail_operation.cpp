/*
 * Keeps one process-wide function pointer through which RunMailOperation passes each request and
 * returns the sender's answer; while none is installed, the request is logged and answered with
 * false.
 */
#include "script/builtins/mail_operation.h"

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"

namespace {

MailOperation gMailOperation = nullptr;
const ProcessStateReset kResetMailOperation([] { gMailOperation = nullptr; });

}  // namespace

BV_STARTUP_CODE void SetMailOperation(MailOperation operation) { gMailOperation = operation; }

bool RunMailOperation(const MailRequest& request) {
  if (!gMailOperation) {
    LogMessage("[ERROR] Mail: no mail sender is set up; the mail to %s was not sent", request.to.c_str());
    return false;
  }
  return gMailOperation(request);
}
