// What jobs ask of the open document: whether job costing is in use, the user's privilege
// to delete jobs, the default work-in-progress account and the default markup. Installed at open and removed
// at close by the document services (document_services.h).
#pragma once

#include "records/job.h"

class CDocumentJobServices : public MJobServices {
 public:
  bool JobCostingInUse() override;
  bool MayDeleteJobs() override;
  std::string DefaultWIPAccount() override;
  // The job posting's default markup (one setting of the document globals).
  double DefaultMarkup() override;
};
