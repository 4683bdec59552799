/*
 * Loops over the run's current step, showing that step's window modally and giving its answer to
 * EndStep before asking for the step again. The windows share the run's settings, so what one
 * stores there the later ones can read.
 */
#include "banking/batch_creditor_payments.h"

#include "banking/bank_transfer_window.h"
#include "banking/cheque_run_window.h"
#include "banking/pay_creditors_window.h"
#include "banking/payment_run_preview_window.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

bool RunBatchCreditorPayments() {
  if (HeadlessFlag || !gWindowSystem) return false;
  CPaymentRun run;
  bool created = false;
  while (run.Current() != PaymentRunStep::kEnded) {
    if (ModalDepth() >= kMaxModalLevels) {
      LogMessage("[ERROR] maximum modal windows reached. cancelling");
      SysBeep();
      break;
    }
    run.BeginStep();
    bool ok = false;
    switch (run.Current()) {
      case PaymentRunStep::kMarking:
        ok = RunPayCreditorsWindow(run.settings);
        break;
      case PaymentRunStep::kChequeRun:
        ok = RunChequeRunWindow(run.settings);
        break;
      case PaymentRunStep::kPreview:
        ok = RunPaymentRunPreviewWindow(run.settings);
        // Once set, this stays true: a preview accepted and an export then cancelled still answers
        // true, and so does leaving at the modal limit afterwards.
        created = created || ok;
        break;
      case PaymentRunStep::kExport:
        ok = RunPaymentRunExport(run.settings);
        break;
      case PaymentRunStep::kEnded:
        break;
    }
    run.EndStep(ok);
  }
  return created;
}
