// A cheque run as the remittance printer reads it: the payments of a run in printing order,
// each with the invoices it settles and the amount it applies to each, and the values the
// whole run shares. The creditor payment run hands its payments over in this form; payments
// already entered make one through ChequeRunOfPayments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"

class CSelection;

struct ChequeRunInvoice {
  std::uint32_t sequence = 0;  // the invoice's SequenceNumber
  double amount = 0;           // applied by this payment
};

struct ChequeRunPayment {
  std::string reference;    // the cheque number or the payment's OurRef
  double amount = 0;
  std::string payee;        // the name's code
  std::string description;  // empty: the invoices' references stand for it
  std::vector<ChequeRunInvoice> invoices;
};

struct ChequeRun {
  std::vector<ChequeRunPayment> payments;
  std::int16_t period = 0;
  std::string contra;    // the bank account
  Date1904 date = 0;
  std::string analysis;
  std::int16_t method = 0;
};

// The run of the payments of a selection of transactions, in its order: each payment's
// reference, gross, name and description, and the invoices its allocations (the Payments
// table) settle; the run's values are those of the first payment.
ChequeRun ChequeRunOfPayments(CSelection& payments);
