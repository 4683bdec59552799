#include "documents/document_job_services.h"

#include "documents/document_job_posting_services.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "records/data/tables/privilege_numbers.h"

namespace {

}  // namespace

bool CDocumentJobServices::JobCostingInUse() { return gGlobal->Boolean(kBooleanExtendedJobCosting); }

bool CDocumentJobServices::MayDeleteJobs() {
  return !gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(kDeleteJobsPrivilege, true);
}

std::string CDocumentJobServices::DefaultWIPAccount() { return gGlobal->Text("defaultJobWIPAcct"); }

double CDocumentJobServices::DefaultMarkup() { return CDocumentJobPostingServices().DefaultMarkup(); }
