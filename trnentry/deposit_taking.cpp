/*
 * Holds the installed deposit taker and forwards requests to it, answering false while there is
 * none.
 */
#include "trnentry/deposit_taking.h"

namespace {

DepositTaker gTaker = nullptr;

}  // namespace

void SetDepositTaker(DepositTaker taker) { gTaker = taker; }

bool TakeDeposit(CTransaction& source, const std::string& prompt, const std::function<void()>& writeOrder) {
  return gTaker && gTaker(source, prompt, writeOrder);
}
