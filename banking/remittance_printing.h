// The printed outputs of a payment run's preview through the report device: the plain
// remittance advice of each payment (to paper, a file or one e-mail per supplier) and the
// payment summary of the run. The payment method line takes the run's method filter; a
// supplier's bank account number shows only its last four digits. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "banking/report_destination.h"
#include "forms/cheque_run.h"

struct PaymentRunSettings;

// The remittance advices, one per payment. E-mail with more than ten payments asks first
// ("About to create %d email messages."). False when nothing printed (cancelled, stopped or
// the output could not be opened).
bool PrintPlainRemittances(const PaymentRunSettings& settings, const ReportDestination& destination);
// The run's payments as the remittance printer reads them: each payment's number, amount,
// supplier and the invoices it pays with the amount it pays on each; the run's period, bank,
// date, analysis and method.
ChequeRun ChequeRunOfPaymentRun(const PaymentRunSettings& settings);
// The remittances of the run on a remittance layout ('REMT'), one form per payment, to the
// output kind of form printing: the preview, the printer, a PDF file at outputFile, or e-mail
// (each payment's form to its supplier's address). False with error saying why ("" when the
// user cancelled).
bool PrintRemittanceLayout(const PaymentRunSettings& settings, const std::string& layout, std::int32_t kind,
                           const std::string& outputFile, std::string& error);
// The payment summary: one line per payment and the total. False when nothing printed.
bool PrintPaymentSummary(const PaymentRunSettings& settings, const ReportDestination& destination);

// The payment method line of a remittance for the run's method filter and a payment.
std::string RemittanceMethodLine(std::int16_t methodFilter, const std::string& bankAccountNumber,
                                 const std::string& reference);
