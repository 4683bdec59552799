/*
 * Forwards each request through one process-wide function pointer; a later installation replaces
 * the earlier one, and null removes it.
 */
#include "trnentry/transaction_info_request.h"

namespace {

TransactionInfoRunner gRunner = nullptr;

}  // namespace

void SetTransactionInfoRunner(TransactionInfoRunner runner) { gRunner = runner; }

bool RunTransactionInfo(std::uint32_t sequence, bool& noStatement) { return gRunner && gRunner(sequence, noStatement); }
