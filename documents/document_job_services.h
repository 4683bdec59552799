// What jobs ask of the open document: whether job costing is in use, the user's privilege
// to delete jobs and the default work-in-progress account. Installed at open and removed
// at close by the document services (document_services.h).
#pragma once

#include "records/job.h"

class CDocumentJobServices : public MJobServices {
 public:
  bool JobCostingInUse() override;
  bool MayDeleteJobs() override;
  std::string DefaultWIPAccount() override;
};
