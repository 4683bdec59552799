// What names ask of the open document: the aging cycle and contact roles of its globals,
// its log writer, the reference-number coder's code suggestions and the user's privilege
// to delete names. Installed at open and removed at close by the document services
// (document_services.h).
#pragma once

#include "records/name.h"

class CDocumentNameServices : public MNameServices {
 public:
  std::int16_t AgingCycle() override;
  void SetAgingCycle(std::int16_t cycle) override;
  std::string RoleList() override;
  // New names take the document's default debtor terms (shorts 3) and the types of the
  // new-name type preset the names list keeps (CustomerType high byte, SupplierType low).
  std::int16_t DefaultCustomerType() override;
  std::int16_t DefaultSupplierType() override;
  std::int16_t DefaultDebtorTerms() override;
  // A local document journals its numbers area.
  void StoreSharedVariables(const char* list) override;
  std::string SuggestCodeForName(const std::string& text) override;
  bool MayDeleteNames() override;
  CLog* DocumentLog() override;
};
