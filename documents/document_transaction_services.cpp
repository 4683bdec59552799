/*
 * Answers a transaction record's questions from the period table gPeriods, the stored globals in
 * gGlobal and the logged-in user's initials, reading them at each call and caching nothing.
 * Without a period table, the current period and the period names come from the base class, while
 * the three period tests answer false.
 */
#include "documents/document_transaction_services.h"

#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/pstring.h"

namespace {

// A period number that fits the 16-bit period table; anything else is no period.
bool Fits(std::int32_t period) { return period > 0 && period <= 0x7FFF; }

}  // namespace

std::int16_t CDocumentTransactionServices::CurrentPeriod() {
  return gPeriods ? gPeriods->Current() : MTransactionServices::CurrentPeriod();
}

// Fits must run before the cast: 65537 would otherwise narrow to 1 and be tested as period 1.
bool CDocumentTransactionServices::IsValidPeriod(std::int32_t period) {
  return gPeriods && Fits(period) && gPeriods->IsValidPeriod(std::int16_t(period));
}

bool CDocumentTransactionServices::IsOpenPeriod(std::int32_t period) {
  return gPeriods && Fits(period) && gPeriods->IsOpenPeriod(std::int16_t(period));
}

bool CDocumentTransactionServices::IsLockedPeriod(std::int32_t period) {
  return gPeriods && Fits(period) && gPeriods->IsLockedPeriod(std::int16_t(period));
}

// Zero and negative periods all ask the table for the name of period 0. A period above 32767,
// which the cast would wrap, goes to the base class.
void CDocumentTransactionServices::GetPeriodName(std::int32_t period, StringPtr name) {
  if (!gPeriods || period > 0x7FFF) return MTransactionServices::GetPeriodName(period, name);
  gPeriods->GetPeriodName(std::int16_t(period <= 0 ? 0 : period), name);
}

std::int16_t CDocumentTransactionServices::AgingCycle() { return gGlobal->Short(kShortAgingCycle); }

void CDocumentTransactionServices::DefaultBankAccount(bool payments, StringPtr code) {
  CToPStr(gGlobal->Text(payments ? "preferredBank" : "preferredBankForReceipts").c_str(), code);
}

bool CDocumentTransactionServices::HasUserLogIns() { return gGlobal->Boolean(kBooleanMultiUserPasswords); }

void CDocumentTransactionServices::CurrentUserInitials(StringPtr initials) { PStrCopyMax(gUserInitials, initials, 256); }

// A name without a slot gives an empty text.
void CDocumentTransactionServices::CompanyText(const char* name, StringPtr text) {
  const GlobalTextSlot* slot = FindGlobalTextSlot(name);
  CToPStr(slot ? gGlobal->Text(slot->name).c_str() : "", text);
}
