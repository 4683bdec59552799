// What accounts ask of the open document: its default work-in-progress account, the
// user's privilege to delete accounts, the controlled system roles of the accounting
// engine and its tax table. Installed at open and removed at close by the document
// services (document_services.h).
#pragma once

#include "records/account.h"

class CDocumentAccountServices : public MAccountServices {
 public:
  std::string DefaultWIPAccount() override;
  bool MayDeleteAccounts() override;
  bool IsControlledSystemType(std::uint16_t system) override;
  bool TaxRateUsesAccount(ConstStr255Param code) override;
};
