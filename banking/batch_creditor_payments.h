// Batch Creditor Payments (Command > Batch Creditor Payments..., Ctrl+Y): the creditor payment
// run's windows one after another - Pay Creditors, the Creditor Cheque Run, the payment run
// preview and, for an electronic run, the Electronic Payments window over the payments just
// posted - driven by CPaymentRun (payment_run.h): Back goes one window back, Cancel or Close
// ends the run. Main thread.
#pragma once

// Runs the payment run; true when payments were created. A run without windows answers false.
bool RunBatchCreditorPayments();
