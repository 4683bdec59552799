#include "documents/document_services.h"

#include "documents/document_account_services.h"
#include "documents/document_job_posting_services.h"
#include "documents/document_job_services.h"
#include "documents/document_login.h"
#include "documents/document_name_services.h"
#include "documents/document_posting_services.h"
#include "documents/document_product_services.h"
#include "documents/document_record_services.h"
#include "documents/document_reference_services.h"
#include "documents/document_transaction_services.h"
#include "documents/document_value_source.h"
#include "documents/privileges.h"
#include "records/colour_labels.h"
#include "records/login.h"
#include "records/product.h"

namespace {

CDocumentValueSource sValueSource;
CDocumentTransactionServices sTransactionServices;
CDocumentNameServices sNameServices;
CDocumentRecordServices sRecordServices;
CDocumentReferenceServices sReferenceServices;
CDocumentJobPostingServices sJobPostingServices;
CDocumentAccountServices sAccountServices;
CDocumentProductServices sProductServices;
CDocumentJobServices sJobServices;
CDocumentPostingServices sPostingServices;

}  // namespace

void InstallDocumentServices() {
  sReferenceServices.Reset();
  SetGlobalValueSource(&sValueSource);
  SetTransactionServices(&sTransactionServices);
  SetNameServices(&sNameServices);
  SetRecordServices(&sRecordServices);
  gDocumentColourName = &DocumentColourName;
  SetReferenceServices(&sReferenceServices);
  SetJobPostingServices(&sJobPostingServices);
  SetAccountServices(&sAccountServices);
  SetProductServices(&sProductServices);
  SetJobServices(&sJobServices);
  SetPostingServices(&sPostingServices);
  // Every guarded operation of the record model asks the logged-in user's privileges.
  InstallPrivilegeCheck();
  // The users list's "Logged In" column names the current user of this document.
  gLoginStatus = &LocalLoginStatus;
}

void FlushDocumentServices() { sReferenceServices.Flush(); }

void RemoveDocumentServices() {
  sReferenceServices.Reset();
  ClearReleasedReferencePool();
  SetGlobalValueSource(nullptr);
  SetTransactionServices(nullptr);
  SetNameServices(nullptr);
  SetRecordServices(nullptr);
  gDocumentColourName = nullptr;
  SetReferenceServices(nullptr);
  SetJobPostingServices(nullptr);
  SetAccountServices(nullptr);
  SetProductServices(nullptr);
  // The unposted lines kept for effective stock belong to the closing document.
  ForgetUnpostedStockLines();
  SetJobServices(nullptr);
  SetPostingServices(nullptr);
  RemovePrivilegeCheck();
  gLoginStatus = nullptr;
}
