/*
 * Supplies the neutral answers and holds the one pointer through which a record's questions reach
 * the installed object. The pointer starts at a static default object and returns to it when null
 * is installed. Only the address is kept, so an installed object must stay alive until another, or
 * null, replaces it.
 */
#include "records/transaction_services.h"

#include <cstdio>

#include "foundation/process_state.h"
#include "foundation/pstring.h"

namespace {

MTransactionServices sDefaultServices;
MTransactionServices* sServices = &sDefaultServices;
// The reset puts the static default back, so that an object installed earlier is no longer asked.
const ProcessStateReset kResetTransactionServices([] { sServices = &sDefaultServices; });

}  // namespace

std::int16_t MTransactionServices::CurrentPeriod() { return 0; }
bool MTransactionServices::IsValidPeriod(std::int32_t) { return false; }
bool MTransactionServices::IsOpenPeriod(std::int32_t) { return false; }
bool MTransactionServices::IsLockedPeriod(std::int32_t) { return false; }

void MTransactionServices::GetPeriodName(std::int32_t period, StringPtr name) {
  if (period <= 0) {
    CToPStr("-", name);
    return;
  }
  char text[16];
  // The remainder by 100 drops the year part of the number: 1503 gives "P3" and 1512 gives "P12",
  // without a leading zero.
  std::snprintf(text, sizeof text, "P%d", int(period % 100));
  CToPStr(text, name);
}

std::int16_t MTransactionServices::AgingCycle() { return 0; }
void MTransactionServices::DefaultBankAccount(bool, StringPtr code) { code[0] = 0; }
bool MTransactionServices::HasUserLogIns() { return false; }
void MTransactionServices::CurrentUserInitials(StringPtr initials) { initials[0] = 0; }
void MTransactionServices::CompanyText(const char*, StringPtr text) { text[0] = 0; }
bool MTransactionServices::KeepsStringSpaces() { return false; }
std::uint16_t MTransactionServices::TransactionListType() { return 0; }

MTransactionServices& TransactionServices() { return *sServices; }
void SetTransactionServices(MTransactionServices* services) { sServices = services ? services : &sDefaultServices; }
