// What posting asks of the open document: its alerts queued for the main loop, the
// stock-transfer privilege, read-only state, the posting user's initials, the stock and
// currency options of the document globals and new stock identifiers. Installed at open
// and removed at close by the document services (document_services.h).
#pragma once

#include "accounting/posting_services.h"

class CDocumentPostingServices : public MPostingServices {
 public:
  void PostAlertChore(const std::string& message, const std::string& detail) override;
  bool MayTransferStock() override;
  bool IsReadOnly() override;
  std::string PostingUserInitials() override;
  bool StockLocationsInUse() override;
  bool MultiCurrency() override;
  // The document's unique stamp (29 characters).
  std::string NewStockIdentifier() override;
};
