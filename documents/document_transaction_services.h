// What a transaction record asks of the open document: its period table (gPeriods) and
// its globals (aging cycle, default bank accounts, log-ins, company details). Installed at
// open and removed at close by the document services (document_services.h).
#pragma once

#include "records/transaction_services.h"

class CDocumentTransactionServices : public MTransactionServices {
 public:
  std::int16_t CurrentPeriod() override;
  bool IsValidPeriod(std::int32_t period) override;
  bool IsOpenPeriod(std::int32_t period) override;
  bool IsLockedPeriod(std::int32_t period) override;
  void GetPeriodName(std::int32_t period, StringPtr name) override;
  std::int16_t AgingCycle() override;
  void DefaultBankAccount(bool payments, StringPtr code) override;
  bool HasUserLogIns() override;
  void CurrentUserInitials(StringPtr initials) override;
  void CompanyText(const char* name, StringPtr text) override;
};
