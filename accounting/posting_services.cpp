/*
 * Supplies the default posting services, which act at once instead of queueing. PostingServices
 * answers the installed object or, when none is set, the static default, and a process-state reset
 * clears both the installed pointer and the identifier counter.
 */
#include "accounting/posting_services.h"

#include "accounting/posted_transactions_chore.h"
#include "foundation/dates.h"
#include "foundation/helper_script.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"

namespace {

MPostingServices sDefaultServices;
MPostingServices* gPostingServices = nullptr;
std::uint32_t gStockIdentifiers = 0;

const ProcessStateReset kResetPostingServices([] {
  gPostingServices = nullptr;
  gStockIdentifiers = 0;
});

}  // namespace

void MPostingServices::PostAlertChore(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

void MPostingServices::AddChore(std::unique_ptr<CPostedTransactionsChore> chore) {
  if (chore) chore->Perform();
}

void MPostingServices::NotifyTablesChanged(std::int16_t table, std::int32_t mode) {
  ::NotifyTablesChanged({table, mode == 0 ? kNoticeEnd : mode, kNoticeEnd});
}

std::string MPostingServices::NewStockIdentifier() {
  // The counter keeps identifiers made at the same clock value apart.
  return "S" + std::to_string(DateTimeNow()) + "-" + std::to_string(++gStockIdentifiers);
}

MPostingServices& PostingServices() { return gPostingServices ? *gPostingServices : sDefaultServices; }

// Keeps only the pointer, so the caller must restore null before its object goes away.
void SetPostingServices(MPostingServices* services) { gPostingServices = services; }

void CPostedTransactionsChore::Perform() {
  if (gHelperScript && mPosted) gHelperScript->PostedTransactions(*mPosted);
}
