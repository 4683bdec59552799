#include "documents/document_services.h"

#include <cstdlib>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "accounting/re_posting.h"
#include "documents/document_account_services.h"
#include "documents/document_hooks.h"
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
#include "documents/new_document.h"
#include "documents/privileges.h"
#include "documents/upgrade_on_open.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "platform/startup_code.h"
#include "records/colour_labels.h"
#include "records/login.h"
#include "records/product.h"
#include "storage/shared_lock_file.h"

namespace {

CDocumentValueSource sValueSource;
CDocumentTransactionServices sTransactionServices;
CDocumentNameServices sNameServices;
CDocumentRecordServices sRecordServices;
CDocumentRecordServices* sInstalledRecordServices = &sRecordServices;
const ProcessStateReset kResetRecordServicesChoice([] { sInstalledRecordServices = &sRecordServices; });
CDocumentReferenceServices sReferenceServices;
CDocumentJobPostingServices sJobPostingServices;
CDocumentAccountServices sAccountServices;
CDocumentProductServices sProductServices;
CDocumentJobServices sJobServices;
CDocumentPostingServices sPostingServices;
// The shared locks of the open local document (opened at first use, closed at close).
CSharedLockFile sLockFile;

// "Creating recurring transactions...".
constexpr std::int16_t kRecurringProgressMessage = 75;

DueRemindersRoutine sDueReminders = nullptr;

// The routine the document's own code opens its next period with.
void OpenNewPeriodOfDocument(CPeriods& periods, int mode) { OpenNextPeriodOfDocument(periods, mode); }

}  // namespace

bool OpenNextPeriodOfDocument(CPeriods& periods, int mode) {
  if (!periods.OpenNewPeriod(mode)) return false;
  MDocumentHooks& hooks = DocumentHooks();
  std::int32_t created = 0;
  if (hooks.IsServerClient()) {
    ServerReplyValues reply;
    if (!SendLongServerRequest(kServerOpPeriodOpeningStep, {}, &reply, kRecurringProgressMessage))
      LogMessage("[ERROR] the server did not create the recurring transactions");
    const auto num = reply.find("num");
    if (num != reply.end()) created = std::atoi(num->second.c_str());
  } else {
    created = hooks.CreateRecurringTrans();
    hooks.ReportRecurringCreated(created);
  }
  if (created != 0 && sDueReminders) sDueReminders();
  return true;
}

BV_STARTUP_CODE void SetDueRemindersRoutine(DueRemindersRoutine routine) { sDueReminders = routine; }

void InstallDocumentServices() {
  sReferenceServices.Reset();
  SetGlobalValueSource(&sValueSource);
  SetTransactionServices(&sTransactionServices);
  SetNameServices(&sNameServices);
  SetRecordServices(sInstalledRecordServices);
  SetDocumentColourNameRoutine(&DocumentColourName);
  SetReferenceServices(&sReferenceServices);
  SetJobPostingServices(&sJobPostingServices);
  SetAccountServices(&sAccountServices);
  SetProductServices(&sProductServices);
  SetJobServices(&sJobServices);
  SetPostingServices(&sPostingServices);
  // Every guarded operation of the record model asks the logged-in user's privileges.
  InstallPrivilegeCheck();
  // The users list's "Logged In" column names the current user of this document.
  SetLoginStatusRoutine(&LocalLoginStatus);
  // Periods open and ledgers are rebuilt through the accounting engine.
  SetOpenNewPeriodRoutine(&OpenNewPeriodOfDocument);
  SetRePostTransactionsRoutine(&RePostPostedTransactionsFrom);
  sLockFile.Close();
  SetDocumentLockFile(&sLockFile);
}

void SetDocumentRecordServices(CDocumentRecordServices* services) {
  sInstalledRecordServices = services ? services : &sRecordServices;
}

void FlushDocumentServices() { sReferenceServices.Flush(); }

void RemoveDocumentServices() {
  sInstalledRecordServices->DocumentClosed();
  sReferenceServices.Reset();
  ClearReleasedReferencePool();
  SetGlobalValueSource(nullptr);
  SetTransactionServices(nullptr);
  SetNameServices(nullptr);
  SetRecordServices(nullptr);
  SetDocumentColourNameRoutine(nullptr);
  SetReferenceServices(nullptr);
  SetJobPostingServices(nullptr);
  SetAccountServices(nullptr);
  SetProductServices(nullptr);
  // The unposted lines kept for effective stock belong to the closing document.
  ForgetUnpostedStockLines();
  SetJobServices(nullptr);
  SetPostingServices(nullptr);
  RemovePrivilegeCheck();
  SetLoginStatusRoutine(nullptr);
  SetOpenNewPeriodRoutine(nullptr);
  SetRePostTransactionsRoutine(nullptr);
  // The home currency and cached rate belong to the closing document.
  ResetCurrencyContext();
  // The shared locks this process holds on the closing document go with it.
  SetDocumentLockFile(nullptr);
  sLockFile.Close();
}
