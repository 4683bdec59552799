#include "admin/document_diagnostics.h"

#include <functional>

#include "admin/database_structure_checks.h"
#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "foundation/exceptions.h"
#include "foundation/os_error.h"
#include "storage/file_system.h"

namespace {

// Runs one check. Damage it meets in the file (a block that does not read, a structure
// that contradicts itself) ends that check with a finding, not the process; the next check
// runs.
void RunCheck(MDiagnosticFeedback& feedback, const char* name, const std::function<void()>& check) {
  try {
    const StDamageFailsOpen damageFails;
    check();
  } catch (const Exception& damage) {
    feedback.Log(FormatLine("%s stopped at damage in the document: %s (%d)", name, damage.Message().c_str(),
                            int(damage.Code())));
  }
}

}  // namespace

std::string RunDocumentDiagnostics(bool localDocument) {
  std::string text;
  CDiagnosticFeedback feedback(&text);
  if (localDocument && gFileSys) {
    RunCheck(feedback, "The block walk", [&] { WalkBlocks(feedback, *gFileSys); });
    RunCheck(feedback, "The index check", [&] { CheckIndexes(feedback, *gFileSys); });
  }
  RunCheck(feedback, "The chart check", [&] { CheckChartStructure(feedback); });
  RunCheck(feedback, "The transaction check", [&] { CrossCheckTransactions(feedback); });
  return text;
}
