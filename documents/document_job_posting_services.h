// What job posting asks of the open document: its job costing and multi-currency
// switches and its default markup. Item pricing and the transaction descriptions keep the
// neutral answers until their owners provide them. Installed at open and removed at close
// by the document services (document_services.h).
#pragma once

#include "accounting/job_effects.h"

class CDocumentJobPostingServices : public MJobPostingServices {
 public:
  bool JobCosting() override;
  bool MultiCurrency() override;
  double DefaultMarkup() override;
};
