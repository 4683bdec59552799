#include "admin/document_diagnostics.h"

#include <functional>

#include "admin/database_structure_checks.h"
#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "foundation/exceptions.h"
#include "foundation/os_error.h"
#include "storage/file_system.h"

void RunDiagnosticCheck(MDiagnosticFeedback& feedback, const char* name, const std::function<void()>& check) {
  try {
    const StDamageFailsOpen damageFails;
    check();
  } catch (const Exception& damage) {
    feedback.Log(FormatLine("%s stopped at damage in the document: %s (%d)", name, damage.Message().c_str(),
                            int(damage.Code())));
  }
}

std::string RunDocumentDiagnostics(bool localDocument) {
  std::string text;
  CDiagnosticFeedback feedback(&text);
  if (localDocument && gFileSys) {
    RunDiagnosticCheck(feedback, "The block walk", [&] { WalkBlocks(feedback, *gFileSys); });
    RunDiagnosticCheck(feedback, "The index check", [&] { CheckIndexes(feedback, *gFileSys); });
  }
  RunDiagnosticCheck(feedback, "The chart check", [&] { CheckChartStructure(feedback); });
  RunDiagnosticCheck(feedback, "The transaction check", [&] { CrossCheckTransactions(feedback); });
  return text;
}
