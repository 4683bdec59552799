// The printed outputs of a payment run's preview through the report device: the plain
// remittance advice of each payment (to paper, a file or one e-mail per supplier) and the
// payment summary of the run. The payment method line takes the run's method filter; a
// supplier's bank account number shows only its last four digits. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "banking/report_destination.h"

struct PaymentRunSettings;

// The remittance advices, one per payment. E-mail with more than ten payments asks first
// ("About to create %d email messages."). False when nothing printed (cancelled, stopped or
// the output could not be opened).
bool PrintPlainRemittances(const PaymentRunSettings& settings, const ReportDestination& destination);
// The payment summary: one line per payment and the total. False when nothing printed.
bool PrintPaymentSummary(const PaymentRunSettings& settings, const ReportDestination& destination);

// The payment method line of a remittance for the run's method filter and a payment.
std::string RemittanceMethodLine(std::int16_t methodFilter, const std::string& bankAccountNumber,
                                 const std::string& reference);
