// The neutral hooks of the document lifecycle and the slot that holds the installed ones.
#include "documents/document_hooks.h"

#include "accounting/recurring_transactions.h"
#include "accounting/reference_numbers.h"
#include "documents/global.h"
#include "documents/in_use_marker.h"
#include "documents/recent_documents.h"
#include "documents/startup_notices.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/server_hooks.h"
#include "platform/startup_code.h"
#include "storage/file_system.h"

void MDocumentHooks::PostReminderMessage(const std::string& text, std::int16_t kind) {
  LogMessage("[INFO] reminder (%d): %s", int(kind), text.c_str());
  if (gFileSys && !IsReadOnly()) ::PostReminderMessage(text, false, kind);
}

void MDocumentHooks::PostStartupReminders() {
  if (gFileSys && !IsReadOnly()) ShowStartupWarnings();
}

void MDocumentHooks::ProcessRecurringMessages(Date1904 date, bool onlyFlagged) {
  if (gFileSys && !IsReadOnly()) ::ProcessRecurringMessages(date, onlyFlagged);
}

std::int32_t MDocumentHooks::CreateRecurringTrans() {
  if (!gFileSys && !IsServerClient()) return 0;
  RecurringSettings settings;
  settings.readOnly = IsReadOnly();
  settings.serverDocument = IsServerClient();
  if (gGlobal) {
    settings.warnPriceChanges = gGlobal->Boolean(kBooleanRecurringWarnPriceChanges);
    settings.updatePrices = gGlobal->Boolean(kBooleanRecurringUpdatePrices);
    settings.updateDescriptions = gGlobal->Boolean(kBooleanRecurringUpdateDescriptions);
  }
  const RecurringRun run = ::CreateRecurringTrans(settings);
  if (run.missing > 0) PostAlertChore(kMissingRecurringTemplateText, "");
  return run.Code();
}

void MDocumentHooks::ReportRecurringCreated(std::int32_t count) {
  // A recurring notice (kind 5) takes the place of the one before it among the reminders.
  const std::string notice = RecurringCreatedNotice(count);
  if (!notice.empty()) PostReminderMessage(notice, 5);
}

void MDocumentHooks::ResyncSequencesAfterRestore(std::uint32_t firstSequence) { ResyncReferenceSequences(firstSequence); }

bool MDocumentHooks::DocumentFreeToOpen(const std::string& path) { return DocumentFreeOfOtherUsers(path); }

void MDocumentHooks::NoteRecentDocument(const std::string& path) {
  // A program without the list (a run without windows) keeps none.
  if (RecentDocumentsInstalled()) SaveRecentDocument(path);
}

namespace {

AlertChoreRoutine sAlertChoreRoutine = nullptr;
const ProcessStateReset kResetAlertChoreRoutine([] { sAlertChoreRoutine = nullptr; });
CommandChoreRoutine sCommandChoreRoutine = nullptr;
const ProcessStateReset kResetCommandChoreRoutine([] { sCommandChoreRoutine = nullptr; });

}  // namespace

void SetAlertChoreRoutine(AlertChoreRoutine routine) { sAlertChoreRoutine = routine; }

void SetCommandChoreRoutine(CommandChoreRoutine routine) { sCommandChoreRoutine = routine; }

void PostCommandChore(std::int32_t command) {
  if (sCommandChoreRoutine) return sCommandChoreRoutine(command);
  LogMessage("[INFO] command %d asked for without menus", int(command));
}

void MDocumentHooks::PostAlertChore(const std::string& message, const std::string& detail) {
  if (sAlertChoreRoutine) {
    sAlertChoreRoutine(message, detail);
    return;
  }
  LogMessage("[ALERT] %s %s", message.c_str(), detail.c_str());
}

bool MDocumentHooks::IsReadOnly() { return gFileSys ? gFileSys->readOnly : ServerClientMode && ServerSessionReadOnly; }

bool MDocumentHooks::IsServerClient() { return ServerClientMode && !gFileSys; }

namespace {

MDocumentHooks sNeutralHooks;
MDocumentHooks* sHooks = &sNeutralHooks;
const ProcessStateReset kResetDocumentHooks([] { sHooks = &sNeutralHooks; });

}  // namespace

MDocumentHooks& DocumentHooks() { return *sHooks; }

BV_STARTUP_CODE void SetDocumentHooks(MDocumentHooks* hooks) { sHooks = hooks ? hooks : &sNeutralHooks; }

bool DocumentServerRequest(std::int32_t op, const std::map<std::string, std::string>& params,
                           std::map<std::string, std::string>* reply) {
  return SendServerRequest(op, ServerRequestParams(params.begin(), params.end()), reply);
}
