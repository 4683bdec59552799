/*
 * Forwards each request to the one installed callback; setting another replaces it, null removes
 * it.
 */
#include "trnentry/payment_accounts_question.h"

namespace {

PaymentAccountsQuestion gQuestion = nullptr;

}  // namespace

void SetPaymentAccountsQuestion(PaymentAccountsQuestion question) { gQuestion = question; }

bool AskPaymentAccounts(PaymentAccountsRequest& request) { return gQuestion && gQuestion(request); }
