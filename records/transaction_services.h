// What a transaction record asks of the subsystems above the record model: the period
// table of the accounting engine, the document globals, the transaction list's chosen type
// and the legacy-conversion state. The owners install theirs; the defaults answer as a
// document without periods, users, company details or conversion in progress.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// The questions CTransaction asks. Defaults are neutral: no period is valid, open or
// locked (so a period change is refused); period names are "P" and the period within its
// year; aging cycle 0; no default bank accounts, users or company details; the transaction
// list shows all types; long texts are chunked. Main thread.
class MTransactionServices {
 public:
  virtual ~MTransactionServices() = default;

  // ---- Period table ----
  virtual std::int16_t CurrentPeriod();
  // A well-formed period number / from the first open period to the current one / inside
  // the locked range.
  virtual bool IsValidPeriod(std::int32_t period);
  virtual bool IsOpenPeriod(std::int32_t period);
  virtual bool IsLockedPeriod(std::int32_t period);
  // The period's name within its year; "-" for 0 and below.
  virtual void GetPeriodName(std::int32_t period, StringPtr name);

  // ---- Document globals ----
  virtual std::int16_t AgingCycle();
  // The default payments (or receipts) bank account code.
  virtual void DefaultBankAccount(bool payments, StringPtr code);
  // Users and log-ins are in force / the current user's initials.
  virtual bool HasUserLogIns();
  virtual void CurrentUserInitials(StringPtr initials);
  // A company detail by its global name ("Company_Name", "Company_Delivery1" .. 4,
  // "Company_DeliveryState", "Company_DeliveryPostcode").
  virtual void CompanyText(const char* name, StringPtr text);
  // The open document keeps long texts in string spaces (an older document being
  // converted): transactions then bind the legacy string table.
  virtual bool KeepsStringSpaces();

  // ---- List views ----
  // The type code last chosen in the transaction list ('??' for all types, 0 for none).
  virtual std::uint16_t TransactionListType();
};

// The installed services (never null; null restores the defaults). Not owned.
MTransactionServices& TransactionServices();
void SetTransactionServices(MTransactionServices* services);
