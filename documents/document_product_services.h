// What items ask of the open document: the user's privilege to delete items, whether stock
// locations are in use, the home currency and today's currency rates. Installed at open
// and removed at close by the document services (document_services.h).
#pragma once

#include "records/product.h"

class CDocumentProductServices : public MProductServices {
 public:
  bool MayDeleteProducts() override;
  bool StockLocationsInUse() override;
  std::string LocalCurrency() override;
  double CurrencyRateToday(ConstStr255Param currency) override;
};
