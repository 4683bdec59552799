// The neutral hooks of the document lifecycle and the slot that holds the installed ones.
#include "documents/document_hooks.h"

#include "accounting/reference_numbers.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "storage/file_system.h"

void MDocumentHooks::PostReminderMessage(const std::string& text, std::int16_t kind) {
  LogMessage("[INFO] reminder (%d): %s", int(kind), text.c_str());
}

void MDocumentHooks::ResyncSequencesAfterRestore(std::uint32_t firstSequence) { ResyncReferenceSequences(firstSequence); }

void MDocumentHooks::PostAlertChore(const std::string& message, const std::string& detail) {
  LogMessage("[ALERT] %s %s", message.c_str(), detail.c_str());
}

bool MDocumentHooks::IsReadOnly() { return gFileSys && gFileSys->readOnly; }

namespace {

MDocumentHooks sNeutralHooks;
MDocumentHooks* sHooks = &sNeutralHooks;
const ProcessStateReset kResetDocumentHooks([] { sHooks = &sNeutralHooks; });

}  // namespace

MDocumentHooks& DocumentHooks() { return *sHooks; }

void SetDocumentHooks(MDocumentHooks* hooks) { sHooks = hooks ? hooks : &sNeutralHooks; }
